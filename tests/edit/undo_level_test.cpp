// Undo steps that remove blocks while the user is inside one of them.
//
// The undo of a Paste and the redo of a Cut used to remove the blocks at the
// command's level but leave the canvas on a compound they had just
// detached: blocks pasted or made afterwards went into that detached
// compound, the model check failed ("marked member but in no member list")
// and the saved file had no group record for them, so a reload lost them.
// Removing blocks now first leaves every opened level inside them.
#include <functional>
#include <string>

#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/util/recovery.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

class UndoLevelTest : public EditTest {
protected:
    // const -> gain -> plot, with the gain made into a compound.
    void SetUp() override {
        EditTest::SetUp();
        Node* c = make("const", 0, 0);
        Node* g = make("gain", 60, 0);
        Node* p = make("plot", 120, 0);
        wire(c, 1, g, 1);
        wire(g, 1, p, 1);
        compound = compoundOf({g}, "inner");
        ASSERT_NE(compound, nullptr);
    }
    Node* compound = nullptr;
};

// The first pasted block (the compound for the cases below).
Node* firstPasted() { return static_cast<Node*>(editBuffers().pasted.items[0]); }

struct LevelCase {
    const char* name;
    // Brings the user inside a compound that the last undo step removed;
    // returns that compound.
    std::function<Node*(Node* compound)> steps;
};

TEST_F(UndoLevelTest, UndoNeverLeavesTheCanvasInsideARemovedCompound) {
    const LevelCase kLevelCases[] = {
        {"redo of a cut while inside the cut compound",
         [](Node* compound) {
             select({compound});
             cutSelection();
             undoLastCommand();  // the compound is back and selected
             EXPECT_TRUE(openCompound(compound));
             undoLastCommand();  // cut again, from inside it
             return compound;
         }},
        {"redo of a clear while inside the cleared compound",
         [](Node* compound) {
             select({compound});
             copySelection();  // something to paste afterwards
             clearSelection();
             undoLastCommand();
             EXPECT_TRUE(openCompound(compound));
             undoLastCommand();
             return compound;
         }},
        {"undo of a paste while inside the pasted compound",
         [](Node* compound) {
             select({compound});
             copySelection();
             pasteAt(0, 200);
             Node* pasted = firstPasted();
             EXPECT_TRUE(openCompound(pasted));
             undoLastCommand();  // removes the pasted compound
             return pasted;
         }},
        {"undo of a paste while two levels inside the pasted compound",
         [](Node* compound) {
             // The copy holds a compound of its own: open both levels.
             select({compound});
             copySelection();
             pasteAt(0, 200);
             Node* pasted = firstPasted();
             EXPECT_TRUE(openCompound(pasted));
             Node* inner = static_cast<Node*>(compoundMembers(pasted)->items[0]);
             Node* nested = compoundOf({inner}, "nested");
             EXPECT_NE(nested, nullptr);
             EXPECT_TRUE(openCompound(nested));
             EXPECT_EQ(openDepth(), 2);
             undoLastCommand();
             return pasted;
         }},
    };

    for (const LevelCase& tc : kLevelCases) {
        SCOPED_TRACE(tc.name);
        resetCoreForTests();
        SetUp();
        Node* removed = tc.steps(compound);
        expectSound("after the undo step");
        EXPECT_EQ(currentCompound(), rootCompound());
        EXPECT_EQ(openDepth(), 0);
        EXPECT_FALSE(removed->flags & kNodeExploded);
        EXPECT_TRUE(removed->flags2 & kNodeDetached) << "the undo step removed it";
        EXPECT_FALSE(inList(compoundMembers(rootCompound()), removed));

        // Blocks pasted and made now belong to the level shown.
        pasteAt(0, 400);
        expectSound("after paste");
        Node* pasted = firstPasted();
        EXPECT_EQ(pasted->parent, rootCompound());
        EXPECT_TRUE(inList(compoundMembers(rootCompound()), pasted));
        Node* made = make("gain", 200, 400);
        EXPECT_TRUE(inList(compoundMembers(rootCompound()), made));
        expectSound("after a new block");

        // Nothing is lost by saving and reading the diagram again.
        const int blocks = blockCount();
        const std::string text = diagramFileText();
        clearDiagram();
        int loaded = -1;
        ASSERT_EQ(runAtRecoveryPoint([&] { loaded = loadDiagramFromText(text, false); }), 0);
        EXPECT_GT(loaded, 0);
        expectSound("after reload");
        EXPECT_EQ(blockCount(), blocks);
        EXPECT_EQ(diagramFileText(), text);
        resetEditStateForTests();
    }
}

}  // namespace
}  // namespace dvx::test
