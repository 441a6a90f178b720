/*
 * Derives what the Edit menu should show from the selection, the clipboard and the undo state, and
 * hands it to the view. Nothing is cached, so the menu follows a change only after another
 * updateEditMenu().
 */
#include "model/edit_menu.h"

#include <cstdio>

#include "model/clipboard.h"
#include "model/compound.h"
#include "model/edit.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/undo.h"
#include "model/util/list.h"
#include "model/util/view.h"

namespace dvx {

EditMenuState editMenuState() {
    EditMenuState m;
    const bool selection = candidateGroup().curSize > 0;
    m.cut = m.copy = m.clear = m.rotate = m.createCompound = m.command206 = selection;
    m.paste = !clipboardEmpty();
    const UndoState& u = undoState();
    m.undo = u.lastCommand != 0;
    // Once the last command is undone, the entry names Undo itself instead of that command.
    const char* name = !m.undo ? "" : u.undone ? editCommandName(kCmdUndo) : editCommandName(u.lastCommand);
    char text[64];
    std::snprintf(text, sizeof text, "&Undo %s\tAlt-BkSp", name);
    m.undoText = text;
    return m;
}

void updateEditMenu() { view().editMenuChanged(editMenuState()); }

void resetEditStateForTests() {
    resetEditBuffers();
    resetUndoState();
    freeListItems(&candidateGroup());
    resetTreeForTests();
}

}  // namespace dvx
