// Undo and Redo of every edit through the edit history. What broke before:
// Undo was one level deep and knew only Cut, Copy, Paste, Clear and Rotate;
// an Undo of a Cut brought the blocks back without their wires to the rest
// of the diagram; moves, wiring, renames and compound edits could not be
// taken back, and there was no Redo.
#include <random>
#include <string>
#include <vector>

#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/view_scroll.h"
#include "model/history.h"
#include "model/shell_state.h"
#include "model/util/pool.h"
#include "model/util/recovery.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

// Drives the edit history by comparing whole diagrams as text: the file text is taken before and
// after an edit, and an undo or redo has to reproduce it exactly. The tests build their blocks
// first and then call startHistory again, which makes the finished diagram the baseline, so that
// building it is not a step. An edit becomes a step when commitEdit or commitMove is called after
// it. After an undo, blocks are looked up by id and not through earlier Node pointers, since an
// undo can read the diagram back from text. Limits and view state are shared between tests, so a
// test that changes them puts them back.
class EditHistoryTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        startHistory();
    }

    static std::string text() { return diagramFileText(true); }

    // Wired outputs of the block feeding `block`'s input `port` (0 none).
    static int fedBy(Node* block, int port) {
        // A missing input and an unwired one both give 0, which cannot be mistaken for a feeding
        // block because ids count from 1.
        Wart* in = inputWart(block, port);
        return in && in->source ? in->source->owner->id : 0;
    }
};

// Runs a table of edits through one cycle: commit, undo to the exact earlier text, redo to the
// exact later text. A new kind of edit needs only a row whose function changes the diagram; the
// row's label is also the step name expected from undoName and redoName.
TEST_F(EditHistoryTest, EveryKindOfEditIsUndoneAndRedone) {
    struct Case {
        const char* edit;
        void (*perform)(Node* a, Node* b);
    };
    const Case cases[] = {
        {"Place", [](Node*, Node*) { make("gain", 200, 40); }},
        {"Wire", [](Node* a, Node* b) { connectWarts(outputWart(a, 1), inputWart(b, 1)); }},
        {"Unwire", [](Node* a, Node*) { disconnectInput(inputWart(a, 1)); }},
        // The dialogs mark the diagram modified when they change a block.
        {"Rename", [](Node* a, Node*) { setBlockName(a, "renamed"); setDiagramModified(true); }},
        {"Parameters", [](Node* a, Node*) {
             // The value goes into two slots, index 0 and index paramCount, so the text has to
             // carry both through the undo and the redo.
             a->params[0] = 7.25;
             a->params[a->blockType->paramCount] = 7.25;
             setDiagramModified(true);
         }},
        {"Rotate", [](Node* a, Node*) { select({a}); rotateSelection(); }},
        {"Cut", [](Node* a, Node*) { select({a}); cutSelection(); }},
        {"Clear", [](Node*, Node* b) { select({b}); clearSelection(); }},
        {"Paste", [](Node* a, Node*) { select({a}); copySelection(); pasteAt(300, 300); }},
        {"Delete Block", [](Node* a, Node*) { deleteOneBlock(a); }},
        {"Create Compound", [](Node* a, Node* b) { compoundOf({a, b}, "inner"); }},
    };
    // Each case starts from the same three blocks: a is fed by src, b is unwired. "Wire" therefore
    // has a free input to connect, and "Unwire" has a wire to remove.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        clearDiagram();
        Node* src = make("const", 10, 10);
        Node* a = make("gain", 60, 10);
        Node* b = make("gain", 110, 10);
        wire(src, 1, a, 1);
        startHistory();
        const std::string before = text();
        c.perform(a, b);
        commitEdit(c.edit);
        const std::string after = text();
        // Without a difference the later comparisons would hold even if undo did nothing, and no
        // step would be there to name.
        ASSERT_NE(before, after) << "the edit changes the diagram";
        EXPECT_EQ(undoName(), c.edit);
        ASSERT_TRUE(undoEdit());
        EXPECT_EQ(text(), before);
        expectSound("after undo");
        EXPECT_EQ(redoName(), c.edit);
        ASSERT_TRUE(redoEdit());
        EXPECT_EQ(text(), after);
        expectSound("after redo");
        // One commit must give one step, so a single redo uses up everything that can be redone.
        EXPECT_FALSE(redoEdit()) << "nothing more to redo";
    }
}

TEST_F(EditHistoryTest, UndoOfCutAndClearBringsBackTheWiresToTheRest) {
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "clear");
        clearDiagram();
        Node* src = make("const", 10, 10);
        Node* mid = make("gain", 60, 10);
        Node* sink = make("gain", 110, 10);
        wire(src, 1, mid, 1);
        wire(mid, 1, sink, 1);
        startHistory();
        select({mid});
        // Both ways of removing the middle block have to restore its incoming and its outgoing
        // wire, though only the cut is meant to fill the clipboard.
        cut ? cutSelection() : clearSelection();
        commitEdit();
        ASSERT_EQ(blockCount(), 2);
        ASSERT_TRUE(undoEdit());
        ASSERT_EQ(blockCount(), 3);
        // Ids are positions: the middle block is 2 again, fed by 1, feeding 3.
        EXPECT_EQ(fedBy(blockById(2), 1), 1);
        EXPECT_EQ(fedBy(blockById(3), 1), 2);
    }
}

// Moves the blocks by hand and hands the history only the distances. For b, left goes 100 to 130
// and top 50 to 45; undo has to give top 50 again and redo left 130.
TEST_F(EditHistoryTest, MoveStepsShiftBlocksBackAndForth) {
    Node* a = make("gain", 10, 10);
    Node* b = make("gain", 100, 50);
    startHistory();
    const std::string before = text();
    std::vector<BlockShift> shifts;
    for (Node* n : {a, b}) {
        // All four sides shift together, so the blocks keep their size; the distances must match
        // those pushed into shifts, or the undo would land elsewhere.
        n->rect.left += 30, n->rect.right += 30, n->rect.top -= 5, n->rect.bottom -= 5;
        shifts.push_back({n, 30, -5});
    }
    commitMove(shifts);
    const std::string after = text();
    EXPECT_EQ(undoName(), "Move");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(text(), before);
    EXPECT_EQ(blockById(1)->rect.left, 10);
    EXPECT_EQ(blockById(2)->rect.top, 50);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(text(), after);
    EXPECT_EQ(blockById(2)->rect.left, 130);
}

// Reading a file brings blocks far off the screen back and unscrolls
// positions; the history's texts must not: an undo would move blocks the
// edit never touched.
TEST_F(EditHistoryTest, UndoLeavesFarBlocksAndTheScrollWhereTheyAre) {
    // The order of creation fixes the ids used below: far is 1 and near is 2.
    Node* far = make("gain", 9000, 7000);
    Node* near = make("gain", 10, 10);
    mainView().scroll.hMax = 2000;
    mainView().scroll.hPos = 150;
    startHistory();
    setBlockName(near, "renamed");
    setDiagramModified(true);
    commitEdit("Rename");
    (void)far;
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(blockById(1)->rect.left, 9000);
    EXPECT_EQ(blockById(1)->rect.top, 7000);
    EXPECT_EQ(blockById(2)->rect.left, 10);
    EXPECT_EQ(mainView().scroll.hPos, 150);
    // The view outlives the test, so the scroll position is reset for the tests that follow.
    mainView() = MainView{};
}

TEST_F(EditHistoryTest, UndoBackToTheSavedStateLeavesTheDiagramUnmodified) {
    Node* a = make("gain");
    startHistory();
    setDiagramModified(false);
    // The modified flag and the history's saved mark are set separately; undo can clear the flag
    // only if the history knows which state was saved.
    markHistorySaved();
    setBlockName(a, "one");
    setDiagramModified(true);
    commitEdit("Rename");
    EXPECT_TRUE(diagramModified());
    undoEdit();
    EXPECT_FALSE(diagramModified()) << "back at the saved state";
    redoEdit();
    EXPECT_TRUE(diagramModified());
    // Saved after the rename, then undone: modified; redone: saved again.
    markHistorySaved();
    setDiagramModified(false);
    undoEdit();
    EXPECT_TRUE(diagramModified());
    redoEdit();
    EXPECT_FALSE(diagramModified());
}

TEST_F(EditHistoryTest, NewEditAfterUndoDropsTheRedoSteps) {
    Node* a = make("gain");
    startHistory();
    setBlockName(a, "one");
    setDiagramModified(true);
    commitEdit("Rename");
    undoEdit();
    ASSERT_EQ(redoSteps(), 1);
    make("gain", 80, 80);
    commitEdit("Place");
    // The new step takes the place of the undone rename, which no longer follows from the current
    // state; with nothing to redo the name is empty.
    EXPECT_EQ(redoSteps(), 0);
    EXPECT_EQ(redoName(), "");
    EXPECT_EQ(undoName(), "Place");
}

TEST_F(EditHistoryTest, AHundredStepsAreKeptAndTheOldestGoPastTheBudget) {
    Node* a = make("gain");
    startHistory();
    for (int i = 0; i < 150; ++i) {
        setBlockName(a, ("name" + std::to_string(i)).c_str());
        setDiagramModified(true);
        commitEdit("Rename");
    }
    EXPECT_EQ(undoSteps(), 150);
    // The budget is cut below what the 150 steps already hold, so the next commit has to drop old
    // steps to fit. Had none been dropped, the count would be 151.
    historyLimits().maxBytes = historyStepBytes() / 2;
    setBlockName(a, "last");
    setDiagramModified(true);
    commitEdit("Rename");
    const int kept = undoSteps();
    EXPECT_LT(kept, 151);
    EXPECT_GE(kept, 1);
    EXPECT_LE(historyStepBytes(), historyLimits().maxBytes);
    int undone = 0;
    while (undoEdit()) ++undone;
    EXPECT_EQ(undone, kept) << "every kept step undoes";
    // Undoing all that was kept must also take back the newest rename, which shows that steps were
    // dropped from the old end.
    EXPECT_STRNE(blockById(1)->name, "last");
    historyLimits() = HistoryLimits{};
}

// Memory running out while an undo reads the diagram back unwinds through
// it; the model must stay sound and the history must go on working: it
// starts afresh from the diagram as the next edit finds it.
TEST_F(EditHistoryTest, UndoCutShortByMemoryLeavesASoundModelAndAWorkingHistory) {
    int failures = 0;
    // Round at makes a later allocation fail than the round before, so the undo is interrupted at
    // one point after another. The loop ends at the first round in which the undo completes; the
    // upper bound only keeps it finite.
    for (int at = 1; at < 2000; ++at) {
        SCOPED_TRACE("allocation " + std::to_string(at));
        clearDiagram();
        Node* src = make("const", 10, 10);
        Node* g = make("gain", 60, 10);
        wire(src, 1, g, 1);
        startHistory();
        select({g});
        cutSelection();
        commitEdit();
        poolFailAllocationAfter(at);
        const int code = runAtRecoveryPoint([] { undoEdit(); });
        // Disarmed before the checks, so that their own allocations cannot fail.
        poolFailAllocationAfter(0);
        // Both switches must be on again however the undo ended, or blocks made afterwards would
        // not be entered in the model properly.
        EXPECT_TRUE(modelState().registrationEnabled);
        EXPECT_TRUE(modelState().levelMembershipEnabled);
        expectSound("after the undo");
        // The edit after the next is a step that undoes.
        make("gain", 200, 200);
        // After an interrupted undo this commit may only set the new baseline, so the test does
        // not count on it being a step. The block count is taken after it, and the second Place is
        // the one undone.
        commitEdit("Place");
        const int blocks = blockCount();
        make("gain", 300, 200);
        commitEdit("Place");
        ASSERT_EQ(undoName(), "Place");
        ASSERT_TRUE(undoEdit());
        EXPECT_EQ(blockCount(), blocks);
        expectSound("after the next undo");
        // Checked last, so the round with a completed undo goes through the same checks as the
        // interrupted ones.
        if (code == 0) break;
        ++failures;
    }
    EXPECT_GT(failures, 0) << "no allocation was made to fail";
}

TEST_F(EditHistoryTest, CopyChangesNothingToUndo) {
    Node* a = make("gain");
    startHistory();
    select({a});
    copySelection();
    commitEdit("Copy");
    // A commit with a name still adds no step when the diagram's text is unchanged.
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_FALSE(editBuffers().clipboard.curSize == 0) << "the clipboard holds the copy";
}

// Random edits, undos and redos (fixed seeds): after every step the model
// holds together, its text equals the one recorded when that state was
// first reached, and writing, reading and writing it again gives the same
// text.
TEST_F(EditHistoryTest, RandomEditUndoRedoSequencesKeepTheModelSound) {
    for (unsigned seed : {1u, 2u, 3u, 17u, 99u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // Plain remainder is used because the standard fixes the output of mt19937 but not that of
        // its distributions, so a seed gives the same numbers everywhere. n must not be 0.
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        clearDiagram();
        for (int i = 0; i < 4; ++i) make(i % 2 ? "gain" : "const", 20 + 50 * i, 20);
        startHistory();
        // states[done] is the text of the current diagram; entries above done are the states that
        // redo can still reach.
        std::vector<std::string> states{text()};  // states[k]: after k steps done
        std::size_t done = 0;
        auto topBlock = [&]() -> Node* {
            List* m = currentMemberList();
            // An empty level gives null before pick is called, which would otherwise divide by
            // zero. Callers have to check for null.
            return m && m->curSize ? static_cast<Node*>(m->items[pick(m->curSize)]) : nullptr;
        };
        for (int round = 0; round < 60; ++round) {
            const int what = pick(12);
            // A draw of 0 with nothing to undo, or of 1 with nothing to redo, falls through to the
            // switch and its default, which deletes a block, as a draw of 11 does.
            if (what == 0 && done > 0) {
                ASSERT_TRUE(undoEdit());
                --done;
            } else if (what == 1 && done + 1 < states.size()) {
                ASSERT_TRUE(redoEdit());
                ++done;
            } else {
                Node* x = topBlock();
                // Drawn independently of x, so both can be the same block; the cases that need two
                // compare them first.
                Node* y = topBlock();
                switch (what) {
                case 2: make(pick(2) ? "gain" : "const", pick(400), pick(300)); break;
                case 3:
                    if (x && y && x != y && outputWart(x, 1) && inputWart(y, 1))
                        connectWarts(outputWart(x, 1), inputWart(y, 1));
                    break;
                case 4:
                    if (x && inputWart(x, 1) && inputWart(x, 1)->source) disconnectInput(inputWart(x, 1));
                    break;
                case 5:
                    if (x) {
                        x->rect.left += 7, x->rect.right += 7;
                        // commitMove records the step itself, so the commitEdit after the switch
                        // must not add a second one.
                        commitMove({{x, 7, 0}});
                    }
                    break;
                case 6:
                    if (x) select({x}), cutSelection();
                    break;
                case 7:
                    if (x) select({x}), copySelection(), pasteAt(pick(300), pick(300));
                    break;
                case 8:
                    if (x && y && x != y) {
                        // The answer has to be in place before the call that may ask for it.
                        testHost().answer(DVX_IDOK);
                        select({x, y});
                        createCompoundFromSelection();
                    }
                    break;
                case 9:
                    if (x && compoundMembers(x)) dissolveCompound(x);
                    break;
                case 10:
                    if (x) setBlockName(x, ("n" + std::to_string(round)).c_str()), setDiagramModified(true);
                    break;
                default:
                    if (x) deleteOneBlock(x);
                    break;
                }
                deselectAll();
                commitEdit("Edit");
                // An edit that was skipped or changed nothing leaves the count alone, and the redo
                // states stay valid. Otherwise exactly one step was added: with done at 3 and
                // states up to 5, the resize keeps 0 to 3, the new text becomes states[4] and done
                // becomes 4.
                if (static_cast<std::size_t>(undoSteps()) != done) {
                    ASSERT_EQ(static_cast<std::size_t>(undoSteps()), done + 1);
                    states.resize(done + 1);
                    states.push_back(text());
                    ++done;
                }
            }
            ASSERT_EQ(checkModelInvariants(), "") << "round " << round;
            const std::string now = text();
            ASSERT_EQ(now, states[done]) << "round " << round;
            // The history is not restarted after this reload, so the undos and redos of later
            // rounds have to work on blocks that were all rebuilt, including for moves recorded
            // with Node pointers.
            clearDiagram();
            ASSERT_EQ(loadDiagramFromText(now, false), 1);
            ASSERT_EQ(text(), now) << "round trip, round " << round;
        }
    }
}

}  // namespace
}  // namespace dvx::test
