// The one-level undo of the first program: which command can be undone,
// in which compound it was done, and whether it has been undone already
// (then the next Undo redoes it). The Edit menu's Undo and Redo run the edit
// history (model/history.h), which covers every edit; this form is kept for
// the callers that still use it, and the command numbers live here.
#pragma once

namespace dvx {

struct Node;

// Commands that can be undone (and the Undo command itself).
enum EditCommand : int {
    kCmdRedo = 199,
    kCmdUndo = 200,
    kCmdCut = 201,
    kCmdCopy = 202,
    kCmdPaste = 203,
    kCmdClear = 204,
    kCmdRotate = 205,
    kCmdEditCommand206 = 206,
    kCmdCreateCompound = 207,
    kCmdDissolveCompound = 208,
    kCmdOpenCompound = 216,
    kCmdGoUp = 217,
    kCmdDeleteOneBlock = 218,
};

struct UndoState {
    int lastCommand = 0;            // 0: nothing to undo
    Node* commandCompound = nullptr;  // the current compound when it was done
    bool undone = false;
};

UndoState& undoState();

// Remembers `command` as the last command, done in the current compound.
void recordUndoableCommand(int command);
// Nothing to undo any more.
void resetUndoState();

// Undo (command 200): undoes the last command, or redoes it when it has
// been undone. Nothing when there is nothing to undo.
void undoLastCommand();

// The name shown in the Undo item for a command number ("" for others).
const char* editCommandName(int command);

}  // namespace dvx
