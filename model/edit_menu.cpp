#include "model/edit_menu.h"

#include <cstdio>

#include "app/command_table.h"
#include "app/diagram_commands.h"
#include "app/shell_state.h"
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
    const char* name = !m.undo ? "" : u.undone ? editCommandName(kCmdUndo) : editCommandName(u.lastCommand);
    char text[64];
    std::snprintf(text, sizeof text, "&Undo %s\tAlt-BkSp", name);
    m.undoText = text;
    return m;
}

void updateEditMenu() { view().editMenuChanged(editMenuState()); }

void registerEditCommands() {
    registerCommand(kCmdUndo, [] {
        if (!refuseWhileRunning()) undoLastCommand();
    });
    registerCommand(kCmdCut, [] {
        if (selectionSize() > 0 && !refuseWhileRunning()) cutSelection();
    });
    registerCommand(kCmdCopy, [] { copySelection(); });
    registerCommand(kCmdClear, [] {
        if (selectionSize() > 0 && !refuseWhileRunning()) clearSelection();
    });
    registerCommand(kCmdRotate, [] { rotateSelection(); });
    registerCommand(kCmdCreateCompound, [] {
        if (!refuseWhileRunning()) createCompoundFromSelection();
    });
    registerCommand(kCmdGoUp, [] { goUp(); });
}

void installEditHooks() {
    registerEditCommands();
    diagramHooks().clearDiagram = [] { clearDiagram(); };
    titleHooks().openCompoundPath = [] { return openCompoundPath(); };
}

void resetEditStateForTests() {
    resetEditBuffers();
    resetUndoState();
    freeListItems(&candidateGroup());
    resetTreeForTests();
}

}  // namespace dvx
