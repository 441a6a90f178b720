// The Edit menu state: which items are enabled and what the Undo item says.
#include "support/scripted_view.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

// Puts the editor into a known situation and checks what the menu would show: the enabled items,
// the Undo text and how often the view is told to update. A table drives the first test, each row
// acting on one new gain block; the second counts notifications through a scripted view.
class EditMenuTest : public EditTest {};

// The selection column stands for six items that are enabled together, from Cut to command206;
// Paste and Undo have columns of their own.
struct MenuCase {
    const char* situation;
    void (*arrange)(Node* block);
    bool selection;
    bool paste;
    bool undo;
    const char* undoText;
};

// An undo counts as a command itself, hence "Undo Undo". Undoing the cut also brings back the
// empty clipboard, so Paste is off in that row and on again after the redo.
const MenuCase kCases[] = {
    {"nothing done", [](Node*) {}, false, false, false, "&Undo \tAlt-BkSp"},
    {"a block selected", [](Node* b) { selectBlock(b); }, true, false, false, "&Undo \tAlt-BkSp"},
    {"after Cut", [](Node* b) { selectBlock(b); cutSelection(); }, false, true, true, "&Undo Cut\tAlt-BkSp"},
    {"after Copy", [](Node* b) { selectBlock(b); copySelection(); }, true, true, true, "&Undo Copy\tAlt-BkSp"},
    {"after Paste", [](Node* b) { selectBlock(b); copySelection(); deselectAll(); pasteAt(0, 0); },
     false, true, true, "&Undo Paste\tAlt-BkSp"},
    {"after Clear", [](Node* b) { selectBlock(b); clearSelection(); }, false, false, true,
     "&Undo Clear\tAlt-BkSp"},
    {"after Rotate", [](Node* b) { selectBlock(b); rotateSelection(); }, true, false, true,
     "&Undo Rotate\tAlt-BkSp"},
    {"after an undo", [](Node* b) { selectBlock(b); cutSelection(); undoLastCommand(); }, true, false,
     true, "&Undo Undo\tAlt-BkSp"},
    {"after undo and redo", [](Node* b) { selectBlock(b); cutSelection(); undoLastCommand(); undoLastCommand(); },
     false, true, true, "&Undo Cut\tAlt-BkSp"},
};

TEST_F(EditMenuTest, StatesFollowSelectionClipboardAndUndo) {
    for (const MenuCase& c : kCases) {
        SCOPED_TRACE(c.situation);
        // Clearing the diagram leaves the clipboard alone, so without this reset a row would
        // inherit Paste from the one before.
        resetEditStateForTests();
        clearDiagram();
        c.arrange(make("gain"));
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
        expectSound(c.situation);
    }
}

TEST_F(EditMenuTest, ViewHearsFirstSelectionAndEmptySelection) {
    test::ScriptedView counting;
    setView(&counting);
    // A reference, so each check reads the live count. It rises when the selection goes from none
    // to one and from one to none.
    const int& updates = counting.editMenuUpdates;
    Node* a = make("gain");
    Node* b = make("gain");
    selectBlock(a);
    EXPECT_EQ(updates, 1);
    selectBlock(b);
    EXPECT_EQ(updates, 1) << "the second block changes nothing";
    deselectBlock(a);
    EXPECT_EQ(updates, 1);
    deselectBlock(b);
    EXPECT_EQ(updates, 2);
}

}  // namespace
}  // namespace dvx::test
