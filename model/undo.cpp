// Undo (200) and its redo, one level deep.
#include "model/undo.h"

#include "model/clipboard.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/run_guard.h"
#include "model/selection.h"
#include "model/util/list.h"

namespace dvx {

UndoState& undoState() {
    static UndoState state;
    return state;
}

void recordUndoableCommand(int command) {
    UndoState& u = undoState();
    u.lastCommand = command;
    u.commandCompound = currentCompound();
    u.undone = false;
}

void resetUndoState() { undoState() = UndoState{}; }

const char* editCommandName(int command) {
    switch (command) {
    case kCmdUndo: return "Undo";
    case kCmdCut: return "Cut";
    case kCmdCopy: return "Copy";
    case kCmdPaste: return "Paste";
    case kCmdClear: return "Clear";
    case kCmdRotate: return "Rotate";
    case kCmdCreateCompound: return "Create Compound";
    case kCmdDissolveCompound: return "Dissolve Compound";
    default: return "";
    }
}

namespace {

// Cut blocks or cleared blocks come back: they are taken out of `buffer`
// (which owns them no longer), registered again in the command's compound,
// selected when that compound is the level shown, and remembered as the
// pasted list for a redo.
void bringBack(List& buffer, Node* compound) {
    EditBuffers& e = editBuffers();
    deselectAll();
    List restored{};
    moveBlockList(restored, buffer);
    if (!compoundStillExists(compound)) compound = currentCompound();
    reattachBlocks(restored, compound);
    if (compound == currentCompound()) selectList(restored);
    copyBlockList(e.pasted, restored);
    freeListItems(&restored);
}

// Cut or Clear of the blocks of the pasted list again, in the compound the
// command was done in.
void removeAgain(bool cut, Node* compound) {
    EditBuffers& e = editBuffers();
    keepMembersOf(e.pasted, compound);
    // The blocks may hold the level shown (the user opened them after the
    // command): go up to a level that stays before they are removed.
    // Going up deselects, so this comes before the selection is made.
    leaveLevelsInside(e.pasted);
    if (!listsEqual(&candidateGroup(), &e.pasted)) selectList(e.pasted);
    if (candidateGroup().curSize == 0) return;
    ModelState& s = modelState();
    Node* savedCompound = s.currentCompound;
    List* savedMembers = s.currentMembers;
    setCurrentLevel(compound);
    removeSelection(cut);
    s.currentCompound = savedCompound;
    s.currentMembers = savedMembers;
    undoState().commandCompound = compound;
}

void undo() {
    UndoState& u = undoState();
    EditBuffers& e = editBuffers();
    Node* compound = u.commandCompound;
    switch (u.lastCommand) {
    case kCmdCut: {
        // The clipboard holds the cut blocks; the previous clipboard returns.
        List cutBlocks{};
        moveBlockList(cutBlocks, e.clipboard);
        moveBlockList(e.clipboard, e.undoBuffer);
        bringBack(cutBlocks, compound);
        break;
    }
    case kCmdCopy:
        swapBlockLists(e.clipboard, e.undoBuffer);
        break;
    case kCmdPaste:
        deselectAll();
        if (!compoundStillExists(compound)) {
            resetUndoState();
            return;
        }
        keepMembersOf(e.pasted, compound);
        if (e.pasted.curSize) {
            removeAgain(false, compound);
        }
        u.lastCommand = kCmdPaste;
        u.commandCompound = compound;
        break;
    case kCmdClear:
        bringBack(e.undoBuffer, compound);
        break;
    case kCmdRotate:
        rotateSelectedBlocks();
        break;
    default:
        return;
    }
    u.undone = true;
}

void redo() {
    UndoState& u = undoState();
    EditBuffers& e = editBuffers();
    Node* compound = u.commandCompound;
    switch (u.lastCommand) {
    case kCmdCut:
    case kCmdClear:
        if (!compoundStillExists(compound)) {
            resetUndoState();
            return;
        }
        removeAgain(u.lastCommand == kCmdCut, compound);
        break;
    case kCmdCopy:
        swapBlockLists(e.clipboard, e.undoBuffer);
        break;
    case kCmdPaste: {
        List restored{};
        moveBlockList(restored, e.undoBuffer);
        if (!compoundStillExists(compound)) compound = currentCompound();
        reattachBlocks(restored, compound);
        copyBlockList(e.pasted, restored);
        freeListItems(&restored);
        break;
    }
    case kCmdRotate:
        rotateSelectedBlocks();
        break;
    default:
        return;
    }
    u.undone = false;
}

}  // namespace

void undoLastCommand() {
    UndoState& u = undoState();
    if (u.lastCommand == 0 || refuseWhileRunning()) return;
    if (u.undone) {
        redo();
    } else {
        undo();
    }
    updateEditMenu();
}

}  // namespace dvx
