/*
 * Derives the Edit menu's enabled entries and its Undo and Redo texts from the selection, the
 * clipboard and the step names, and hands them to the view. Nothing is cached, so whatever changes
 * one of these sources must have updateEditMenu called afterwards.
 */
#include "model/edit_menu.h"

#include "model/clipboard.h"
#include "model/compound.h"
#include "model/edit.h"
#include "model/history.h"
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
    const std::string undo = undoName(), redo = redoName();
    // An empty name means there is no step; a held edit greys the entry but leaves its text.
    m.undo = !undo.empty() && !editHeld();
    m.undoText = "&Undo " + undo + "\tAlt-BkSp";
    m.redo = !redo.empty() && !editHeld();
    m.redoText = "&Redo " + redo;
    return m;
}

void updateEditMenu() { view().editMenuChanged(editMenuState()); }

void resetEditStateForTests() {
    resetEditBuffers();
    resetUndoState();
    resetHistoryForTests();
    freeListItems(&candidateGroup());
    resetTreeForTests();
}

}  // namespace dvx
