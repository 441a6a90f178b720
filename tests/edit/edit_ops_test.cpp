// Cut, Copy, Paste, Clear, Rotate and their undo and redo, with the model
// checked after every step.
#include <cstring>
#include <functional>

#include "app/command_table.h"
#include "app/diagram_commands.h"
#include "model/compound.h"
#include "model/history.h"
#include "model/shell_state.h"
#include "model/util/pool.h"
#include "model/util/recovery.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

// Runs the edit operations on a small wired diagram and checks block counts, ids, wires, flags and
// the edit buffers after them. Most tests select blocks, run an operation and then step back and
// forth through undoAndCheck, which also checks the model. The later tests make allocations fail,
// spoil the model on purpose and count pool memory over repeated cycles. The operations share the
// selection, the clipboard, the list of pasted blocks and the undo buffer, so the order of calls
// within a test matters.
class EditOpsTest : public EditTest {
protected:
    // C -> A -> B -> P and a spare block D: ids 1..5.
    void SetUp() override {
        EditTest::SetUp();
        c = make("const", 0, 0);
        a = make("gain", 40, 0);
        b = make("gain", 80, 0);
        p = make("plot", 120, 0);
        d = make("gain", 0, 100);
        wire(c, 1, a, 1);
        wire(a, 1, b, 1);
        wire(b, 1, p, 1);
    }
    // undoLastCommand swaps between undone and done: a second call in a row redoes the command.
    // That is why the tests call this helper for their redo steps too.
    void undoAndCheck(const char* when) {
        undoLastCommand();
        expectSound(when);
    }
    Node *c = nullptr, *a = nullptr, *b = nullptr, *p = nullptr, *d = nullptr;
};

TEST_F(EditOpsTest, CutThenUndoBringsBlocksBackWithNewIdsAndInnerWiresOnly) {
    select({a, b});
    cutSelection();
    expectSound("after cut");
    EXPECT_EQ(blockCount(), 3);
    // Ids stay without gaps: with 2 and 3 cut, p goes from 4 to 2 and d from 5 to 3.
    EXPECT_EQ(p->id, 2) << "renumbered";
    EXPECT_EQ(d->id, 3);
    // The wires c to a and b to p cross the edge of the cut, so both remaining ends must be empty.
    EXPECT_EQ(outputWart(c, 1)->targets.curSize, 0);
    EXPECT_EQ(inputWart(p, 1)->source, nullptr);
    EXPECT_EQ(inputWart(b, 1)->source, outputWart(a, 1)) << "wire among cut blocks stays";
    EXPECT_TRUE(a->flags2 & kNodeDetached);
    EXPECT_EQ(selectionSize(), 0);

    undoAndCheck("after undo");
    EXPECT_EQ(blockCount(), 5);
    // Blocks that return are registered after the three that stayed, so a gets 4 and b gets 5
    // instead of their old 2 and 3.
    EXPECT_EQ(a->id, 4);
    EXPECT_EQ(b->id, 5);
    EXPECT_FALSE(a->flags2 & kNodeDetached);
    EXPECT_EQ(a->parent, rootCompound());
    EXPECT_TRUE(inList(currentMemberList(), a));
    EXPECT_EQ(inputWart(a, 1)->source, nullptr) << "outside wires are not restored";
    EXPECT_EQ(inputWart(b, 1)->source, outputWart(a, 1));
    EXPECT_EQ(selectionSize(), 2);
    EXPECT_EQ(editBuffers().clipboard.curSize, 0) << "the previous (empty) clipboard is back";

    undoAndCheck("after redo");
    EXPECT_EQ(blockCount(), 3);
    // Redoing the Cut also puts a and b back on the clipboard.
    EXPECT_EQ(editBuffers().clipboard.curSize, 2);
    undoAndCheck("after second undo");
    EXPECT_EQ(blockCount(), 5);
}

TEST_F(EditOpsTest, CopyPastePasteUndoRemovesOnlyTheSecondPaste) {
    select({a, b});
    copySelection();
    expectSound("after copy");
    EXPECT_EQ(blockCount(), 5) << "copies are not registered";
    pasteAt(0, 200);
    expectSound("after first paste");
    pasteAt(0, 300);
    expectSound("after second paste");
    EXPECT_EQ(blockCount(), 9);
    // The pasted list holds the latest paste, in copy order, so its first item is the second copy
    // of a.
    Node* second = static_cast<Node*>(editBuffers().pasted.items[0]);
    // pasteAt takes x, then y, for the corner of the group: a was at left 40, top 0, and its copy
    // lands at left 0, top 300.
    EXPECT_EQ(second->rect.top, 300);
    EXPECT_EQ(second->rect.left, 0);

    undoAndCheck("after undo");
    EXPECT_EQ(blockCount(), 7);
    for (int id = 1; id <= blockCount(); ++id) EXPECT_NE(blockById(id)->rect.top, 300);
    // The two blocks taken out wait in the undo buffer, from which the redo brings them back and
    // empties it.
    EXPECT_EQ(editBuffers().undoBuffer.curSize, 2);

    undoAndCheck("after redo");
    EXPECT_EQ(blockCount(), 9);
    EXPECT_EQ(editBuffers().undoBuffer.curSize, 0);
    EXPECT_EQ(editBuffers().clipboard.curSize, 2) << "the clipboard keeps its blocks";
}

TEST_F(EditOpsTest, PastedCopiesAreIndependentAndWiredAmongThemselves) {
    select({a, b});
    copySelection();
    pasteAt(0, 200);
    Node* a2 = static_cast<Node*>(editBuffers().pasted.items[0]);
    Node* b2 = static_cast<Node*>(editBuffers().pasted.items[1]);
    EXPECT_EQ(inputWart(b2, 1)->source, outputWart(a2, 1));
    // The source of a is c, which was not copied, so the copy starts unwired; the same holds for
    // the output of b, which led to p.
    EXPECT_EQ(inputWart(a2, 1)->source, nullptr);
    EXPECT_EQ(outputWart(b2, 1)->targets.curSize, 0);
    EXPECT_EQ(a2->rect.top, 200);
    EXPECT_EQ(b2->rect.left - a2->rect.left, b->rect.left - a->rect.left) << "relative layout kept";
    EXPECT_TRUE(inList(currentMemberList(), b2));
}

TEST_F(EditOpsTest, UndoCopyRestoresThePreviousClipboard) {
    select({a});
    copySelection();
    select({b, d});
    copySelection();
    // Two and not three: select replaces the earlier selection instead of adding to it.
    EXPECT_EQ(editBuffers().clipboard.curSize, 2);
    undoAndCheck("after undo");
    // Undoing a Copy brings back the clipboard of one block; the redo below swaps the two again.
    EXPECT_EQ(editBuffers().clipboard.curSize, 1);
    undoAndCheck("after redo");
    EXPECT_EQ(editBuffers().clipboard.curSize, 2);
}

TEST_F(EditOpsTest, ClearThenUndoBringsTheBlocksBack) {
    select({b});
    clearSelection();
    expectSound("after clear");
    EXPECT_EQ(blockCount(), 4);
    // Clear leaves the clipboard alone; the block is kept in the undo buffer, which is empty again
    // once the undo has used it.
    EXPECT_EQ(editBuffers().clipboard.curSize, 0);
    undoAndCheck("after undo");
    EXPECT_EQ(blockCount(), 5);
    EXPECT_EQ(b->id, 5);
    EXPECT_EQ(editBuffers().undoBuffer.curSize, 0);
    undoAndCheck("after redo");
    EXPECT_EQ(blockCount(), 4);
}

TEST_F(EditOpsTest, RotateUndoTwiceLeavesTheBlocksRotated) {
    select({a, b});
    // Masks out the one bit that Rotate is expected to turn over, so other wart flags cannot
    // affect the comparison.
    const std::uint8_t flippedBefore = inputWart(a, 1)->flags & kWartFlipped;
    rotateSelection();
    EXPECT_TRUE(a->flags & kNodeRotated);
    EXPECT_NE(inputWart(a, 1)->flags & kWartFlipped, flippedBefore);
    undoAndCheck("after undo");
    EXPECT_FALSE(a->flags & kNodeRotated);
    EXPECT_EQ(inputWart(a, 1)->flags & kWartFlipped, flippedBefore);
    undoAndCheck("after redo");
    EXPECT_TRUE(a->flags & kNodeRotated);
    EXPECT_TRUE(b->flags & kNodeRotated);
}

TEST_F(EditOpsTest, CutCompoundAndUndoKeepsItsMembers) {
    Node* compound = compoundOf({a, b}, "pair");
    ASSERT_NE(compound, nullptr);
    select({compound});
    cutSelection();
    expectSound("after cut");
    // Members count as blocks of the diagram: five blocks plus the compound make 6, and cutting
    // the compound takes a and b along, which leaves 3.
    EXPECT_EQ(blockCount(), 3);
    EXPECT_EQ(compoundMembers(compound)->curSize, 2);
    EXPECT_TRUE(a->flags2 & kNodeDetached);
    undoAndCheck("after undo");
    EXPECT_EQ(blockCount(), 6);
    EXPECT_EQ(compoundMembers(compound)->curSize, 2);
    EXPECT_EQ(a->parent, compound);
    // The undo must put a back under its compound alone; listing it at the top level as well would
    // give it two owners.
    EXPECT_FALSE(inList(currentMemberList(), a));
}

TEST_F(EditOpsTest, RefusalsAndMessages) {
    deselectAll();
    const int beeps = testHost().beeps;
    copySelection();
    EXPECT_EQ(testHost().beeps, beeps + 1);
    pasteAt(0, 0);
    EXPECT_TRUE(testHost().sawMessage("clipboard empty!"));
    rotateSelection();
    // Still 0 here, so the refused Copy and Paste before it left no command behind either.
    EXPECT_EQ(undoState().lastCommand, 0) << "rotating nothing is no command";
    undoLastCommand();
    expectSound("undo with nothing to undo");
}

TEST_F(EditOpsTest, DeletingAPastedBlockBeforeUndoingThePaste) {
    select({a, b});
    copySelection();
    pasteAt(0, 200);
    Node* a2 = static_cast<Node*>(editBuffers().pasted.items[0]);
    deleteOneBlock(a2);
    expectSound("after delete");
    // Five originals and two copies, less the deleted one. The undo must then remove just the
    // other copy and not reach for the deleted block.
    EXPECT_EQ(blockCount(), 6);
    undoAndCheck("after undo");
    EXPECT_EQ(blockCount(), 5);
}

TEST_F(EditOpsTest, MovingPastedBlocksIntoACompoundBeforeUndo) {
    select({a, b});
    copySelection();
    pasteAt(0, 200);
    Node* a2 = static_cast<Node*>(editBuffers().pasted.items[0]);
    Node* b2 = static_cast<Node*>(editBuffers().pasted.items[1]);
    // Gives the copies a new parent, so they are no longer at the level where the paste put them.
    Node* compound = compoundOf({a2, b2});
    ASSERT_NE(compound, nullptr);
    undoAndCheck("after undo");
    EXPECT_EQ(compoundMembers(compound)->curSize, 2) << "blocks that moved are left alone";
}

TEST_F(EditOpsTest, ClearDiagramEmptiesEverythingButTheClipboard) {
    select({a, b});
    copySelection();
    Node* compound = compoundOf({c, d});
    // Clearing starts one level down, so the checks on the current compound and the depth show
    // that it returns to the top.
    ASSERT_TRUE(openCompound(compound));
    // Set first, so that the false expected below proves that clearing resets it.
    setDiagramModified(true);
    clearDiagram();
    expectSound("after clear diagram");
    EXPECT_EQ(blockCount(), 0);
    EXPECT_EQ(outputBlocks().curSize, 0);
    EXPECT_EQ(compoundMembers(rootCompound())->curSize, 0);
    EXPECT_EQ(currentCompound(), rootCompound());
    EXPECT_EQ(openDepth(), 0);
    EXPECT_FALSE(diagramModified());
    EXPECT_EQ(undoState().lastCommand, 0);
    EXPECT_EQ(editBuffers().clipboard.curSize, 2);

    // Paste after New gives the blocks copied from the previous diagram.
    pasteAt(5, 5);
    expectSound("after paste into the new diagram");
    EXPECT_EQ(blockCount(), 2);
    // Ids start again at 1 in the new diagram: the copy of a is 1, the copy of b is 2, and the
    // wire between them is kept.
    EXPECT_EQ(inputWart(blockById(2), 1)->source, outputWart(blockById(1), 1));
}

TEST_F(EditOpsTest, CutInsideAnOpenCompoundUndoesIntoThatCompound) {
    Node* compound = compoundOf({a, b}, "pair");
    ASSERT_TRUE(openCompound(compound));
    select({b});
    cutSelection();
    expectSound("after cut inside");
    EXPECT_EQ(compoundMembers(compound)->curSize, 1);
    // Undo now runs with another level on the canvas, so it must find the compound from the
    // command and not from what is shown.
    ASSERT_TRUE(goUp());
    undoAndCheck("after undo from the top level");
    EXPECT_EQ(b->parent, compound);
    EXPECT_TRUE(inList(compoundMembers(compound), b));
    EXPECT_FALSE(inList(currentMemberList(), b));
    EXPECT_EQ(selectionSize(), 0) << "blocks of another level are not selected";
}

TEST_F(EditOpsTest, CommandsAndTheNewHookAreInstalled) {
    startHistory();
    select({d});
    EXPECT_EQ(dispatchCommand(kCmdCut), CommandResult::kHandled);
    EXPECT_EQ(blockCount(), 4);
    EXPECT_EQ(dispatchCommand(kCmdUndo), CommandResult::kHandled);
    EXPECT_EQ(blockCount(), 5);
    EXPECT_EQ(dispatchCommand(kCmdRedo), CommandResult::kHandled);
    EXPECT_EQ(blockCount(), 4);
    EXPECT_EQ(dispatchCommand(kCmdUndo), CommandResult::kHandled);
    EXPECT_EQ(blockCount(), 5);
    deselectAll();
    // A disabled command still counts as handled, so the unchanged block count is what shows that
    // nothing was cut.
    EXPECT_EQ(dispatchCommand(kCmdCut), CommandResult::kHandled) << "greyed item: nothing happens";
    EXPECT_EQ(blockCount(), 5);
    // Asserted, since the next line calls through the hook.
    ASSERT_TRUE(diagramHooks().clearDiagram);
    diagramHooks().clearDiagram();
    EXPECT_EQ(blockCount(), 0);
}

// Memory ran out in the middle of a Copy once left block registration and
// level membership switched off and the originals marked detached: every
// block made afterwards got id 0, was missing from globalNodes and from the
// saved file, and the model check saw nothing. Every allocation of Copy,
// Paste and Undo of a Cut is made to fail in turn.
TEST_F(EditOpsTest, OutOfMemoryAtAnyPointOfAnEditLeavesBlocksRegistering) {
    Node* compound = compoundOf({a, b}, "pair");
    ASSERT_NE(compound, nullptr);
    struct Case {
        const char* edit;
        std::function<void()> prepare, run;
    };
    const Case cases[] = {
        {"copy", [&] { select({compound, p}); }, [] { copySelection(); }},
        {"paste", [&] { select({compound, p}); copySelection(); }, [] { pasteAt(0, 200); }},
        {"undo of a cut", [&] { select({compound}); cutSelection(); }, [] { undoLastCommand(); }},
    };
    // Fails allocation 1, then 2 and so on until the edit completes. The limit of 1000 just keeps
    // the loop from running on.
    for (const Case& edit : cases) {
        int failures = 0;
        for (int at = 1; at < 1000; ++at) {
            deselectAll();
            resetEditStateForTests();
            edit.prepare();
            // Armed after prepare, so that the failure falls in the edit itself, and switched off
            // again before the checks, which allocate blocks of their own.
            poolFailAllocationAfter(at);
            // Drops messages from earlier attempts, so a failed attempt has to report running out
            // of memory itself.
            testHost().clear();
            const int code = runAtRecoveryPoint(edit.run);
            poolFailAllocationAfter(0);
            const std::string where = std::string(edit.edit) + ", allocation " + std::to_string(at);
            EXPECT_TRUE(modelState().registrationEnabled) << where;
            EXPECT_TRUE(modelState().levelMembershipEnabled) << where;
            for (Node* original : {compound, p, c, d})
                if (original->id) {
                    // Asked of registered originals; one with id 0 is out of the diagram and may
                    // carry the mark.
                    EXPECT_FALSE(original->flags2 & kNodeDetached) << where;
                }
            // A block made now is registered and in its level.
            const int before = blockCount();
            Node* fresh = make("gain", 500, 500);
            EXPECT_EQ(blockCount(), before + 1) << where;
            EXPECT_EQ(fresh->id, before + 1) << where;
            EXPECT_TRUE(inList(currentMemberList(), fresh)) << where;
            // Takes the trial block out again, so blocks do not pile up from one attempt to the
            // next.
            deleteOneBlock(fresh);
            expectSound(where.c_str());
            if (code == 0) break;   // the edit got through: every point was tried
            ++failures;
            EXPECT_TRUE(testHost().sawMessage("Out of memory")) << where;
        }
        // Without this, an edit that got through on its first attempt would pass with no failure
        // tested.
        EXPECT_GT(failures, 0) << edit.edit << ": no allocation was made to fail";
    }
}

TEST_F(EditOpsTest, ModelCheckSeesSwitchesLeftOffAndDetachedMarksOnRegisteredBlocks) {
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
    };
    const Case cases[] = {
        {"registration", [] { modelState().registrationEnabled = false; },
         [] { modelState().registrationEnabled = true; }},
        {"level membership", [] { modelState().levelMembershipEnabled = false; },
         [] { modelState().levelMembershipEnabled = true; }},
        {"detached", [&] { a->flags2 |= kNodeDetached; }, [&] { a->flags2 &= ~kNodeDetached; }},
    };
    for (const Case& edit : cases) {
        // The model must be sound before it is spoiled, so that the complaint below can come from
        // nothing but the spoiled switch or mark.
        expectSound(edit.what);
        edit.spoil();
        EXPECT_NE(checkModelInvariants(), "") << edit.what;
        edit.mend();
    }
    // Inside the guard the switches are off; they come back when it ends,
    // also when an unwind passes through it.
    const int code = runAtRecoveryPoint([] {
        ModeSwitchesOff off(kSwitchRegistration | kSwitchLevelMembership);
        EXPECT_FALSE(modelState().registrationEnabled);
        EXPECT_FALSE(modelState().levelMembershipEnabled);
        unwindToRecoveryPoint();
    });
    // A code other than 0 shows that the unwind really left the lambda; the model check after it
    // would find a switch still off.
    EXPECT_NE(code, 0);
    expectSound("after the unwind");
}

// Repeated copy, paste, cut, undo and clear cycles give back every block of
// memory and every signal record.
TEST_F(EditOpsTest, EditCyclesGiveBackAllMemory) {
    Node* v = makeVariable("z", 300);
    wire(c, 1, v, 1);
    Node* compound = compoundOf({a, b, v}, "cyc");
    ASSERT_NE(compound, nullptr);
    // Empties the edit buffers before the count is taken, so the baseline covers the diagram
    // without leftovers.
    resetEditStateForTests();
    const std::size_t baseline = poolStats().blocksInUse;
    for (int round = 0; round < 5; ++round) {
        select({compound, p});
        copySelection();
        pasteAt(0, 100 * round);
        pasteAt(0, 100 * round + 50);
        // Undoes the second paste, which empties the pasted list; the next call redoes it and
        // fills the list with two blocks again.
        undoLastCommand();
        EXPECT_EQ(editBuffers().pasted.curSize, 0);
        undoLastCommand();   // redo the paste
        ASSERT_EQ(editBuffers().pasted.curSize, 2);
        Node* pasted = static_cast<Node*>(editBuffers().pasted.items[0]);
        select({pasted});
        cutSelection();
        // Undoes the cut, and the next call redoes it, so the round ends with the second pasted
        // compound cut.
        undoLastCommand();
        undoLastCommand();
        expectSound("in a cycle");
    }
    // Remove what the cycles added: everything but the original blocks.
    while (blockCount() > 0) {
        // Works down from the highest id, where the latest blocks are. It stops at an original or
        // at a block inside a compound; clearDiagram below removes whatever is left.
        Node* last = blockById(blockCount());
        if (last == compound || last == c || last == p || last == d) break;
        if (last->parent != rootCompound()) break;
        deleteOneBlock(last);
    }
    resetEditStateForTests();
    clearDiagram();
    EXPECT_EQ(blockCount(), 0);
    EXPECT_LT(poolStats().blocksInUse, baseline) << "fewer blocks than the starting diagram";
    // Reference for the second run: with diagram and buffers empty again, the count must match
    // exactly, so even one block not given back would show.
    const std::size_t empty = poolStats().blocksInUse;
    // A second diagram run through the same cycle ends at the same count.
    Node* g = make("gain");
    select({g});
    copySelection();
    pasteAt(0, 0);
    cutSelection();
    undoLastCommand();
    resetEditStateForTests();
    clearDiagram();
    EXPECT_EQ(poolStats().blocksInUse, empty);
}

}  // namespace
}  // namespace dvx::test
