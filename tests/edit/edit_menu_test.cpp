// The Edit menu state: which items are enabled and what the Undo item says.
#include "model/history.h"
#include "support/scripted_view.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

// Compares the Edit menu state with a table of short edit sequences: one loop builds a one-block
// diagram per row, runs the row's edits and checks the enabled items and both texts. Edit state,
// diagram and history are shared by the whole program, so the loop renews them before a row and
// the rows do not depend on their order. The second test counts the menu updates a view receives
// while the selection grows and shrinks.
class EditMenuTest : public EditTest {};

struct MenuCase {
    const char* situation;
    void (*arrange)(Node* block);
    // Expected value for six items at once: cut, copy, clear, rotate, createCompound and
    // command206.
    bool selection;
    // Stays true after a Cut is undone with undoEdit, which leaves the clipboard filled; Clear
    // does not fill it.
    bool paste;
    bool undo;
    // With no step to undo the name is empty, but the space before the tab stays.
    const char* undoText;
    bool redo;
    const char* redoText;
};

// Each arrangement ends its edits as the command table does (commitEdit).
const MenuCase kCases[] = {
    {"nothing done", [](Node*) {}, false, false, false, "&Undo \tAlt-BkSp", false, "&Redo "},
    {"a block selected", [](Node* b) { selectBlock(b); }, true, false, false, "&Undo \tAlt-BkSp", false, "&Redo "},
    {"after Cut", [](Node* b) { selectBlock(b); cutSelection(); commitEdit(); }, false, true, true,
     "&Undo Cut\tAlt-BkSp", false, "&Redo "},
    // Copy changes nothing in the diagram: no step to undo.
    {"after Copy", [](Node* b) { selectBlock(b); copySelection(); commitEdit(); }, true, true, false,
     "&Undo \tAlt-BkSp", false, "&Redo "},
    {"after Paste", [](Node* b) { selectBlock(b); copySelection(); deselectAll(); pasteAt(0, 0); commitEdit(); },
     false, true, true, "&Undo Paste\tAlt-BkSp", false, "&Redo "},
    {"after Clear", [](Node* b) { selectBlock(b); clearSelection(); commitEdit(); }, false, false, true,
     "&Undo Clear\tAlt-BkSp", false, "&Redo "},
    {"after Rotate", [](Node* b) { selectBlock(b); rotateSelection(); commitEdit(); }, true, false, true,
     "&Undo Rotate\tAlt-BkSp", false, "&Redo "},
    {"after an undo", [](Node* b) { selectBlock(b); cutSelection(); commitEdit(); undoEdit(); }, false, true,
     false, "&Undo \tAlt-BkSp", true, "&Redo Cut"},
    {"after undo and redo", [](Node* b) { selectBlock(b); cutSelection(); commitEdit(); undoEdit(); redoEdit(); },
     false, true, true, "&Undo Cut\tAlt-BkSp", false, "&Redo "},
    {"after two edits and an undo", [](Node* b) {
         // Two commits make two steps. One undo takes back Clear, so Undo names Rotate and Redo
         // names Clear; the block that returns is not selected.
         selectBlock(b); rotateSelection(); commitEdit(); clearSelection(); commitEdit(); undoEdit();
     }, false, false, true, "&Undo Rotate\tAlt-BkSp", true, "&Redo Clear"},
};

TEST_F(EditMenuTest, StatesFollowSelectionClipboardAndUndo) {
    for (const MenuCase& c : kCases) {
        SCOPED_TRACE(c.situation);
        resetEditStateForTests();
        clearDiagram();
        Node* block = make("gain");
        // Comes after the block is made, so that making it is no step: the first row expects undo
        // to be off.
        startHistory();
        c.arrange(block);
        const EditMenuState m = editMenuState();
        EXPECT_EQ(m.cut, c.selection);
        EXPECT_EQ(m.copy, c.selection);
        EXPECT_EQ(m.clear, c.selection);
        EXPECT_EQ(m.rotate, c.selection);
        EXPECT_EQ(m.createCompound, c.selection);
        EXPECT_EQ(m.command206, c.selection);
        EXPECT_EQ(m.paste, c.paste);
        EXPECT_EQ(m.undo, c.undo);
        EXPECT_EQ(m.undoText, c.undoText);
        EXPECT_EQ(m.redo, c.redo);
        EXPECT_EQ(m.redoText, c.redoText);
        expectSound(c.situation);
    }
}

TEST_F(EditMenuTest, ViewHearsFirstSelectionAndEmptySelection) {
    test::ScriptedView counting;
    setView(&counting);
    // A reference, so the checks below read the current count.
    const int& updates = counting.editMenuUpdates;
    Node* a = make("gain");
    Node* b = make("gain");
    selectBlock(a);
    EXPECT_EQ(updates, 1);
    selectBlock(b);
    EXPECT_EQ(updates, 1) << "the second block changes nothing";
    deselectBlock(a);
    // b is still selected, so the menu items keep their state.
    EXPECT_EQ(updates, 1);
    deselectBlock(b);
    EXPECT_EQ(updates, 2);
}

}  // namespace
}  // namespace dvx::test
