// The Edit menu's state model and the edit commands' entries in the command
// table.
#pragma once

#include <string>

namespace dvx {

struct Node;

struct EditMenuState {
    bool cut = false;             // these five and command 206 need a selection
    bool copy = false;
    bool clear = false;
    bool rotate = false;
    bool createCompound = false;
    bool command206 = false;
    bool paste = false;           // needs a non-empty clipboard
    bool undo = false;            // greyed when there is nothing to undo
    std::string undoText;         // "&Undo %s\tAlt-BkSp"
};

// The state the Edit menu should show now.
EditMenuState editMenuState();

// Hands the current state to the view (View::editMenuChanged).
void updateEditMenu();

// Registers the commands that need no mouse: Undo (200), Cut (201), Copy
// (202), Clear (204), Rotate (205), Create Compound (207) and Go Up (217).
// Paste (203), Dissolve (208), Open (216) and Delete One Block (218) act on
// a point or a block picked on the canvas; the canvas calls editPasteAt,
// dissolveCompound, openCompound and deleteOneBlock with it.
void registerEditCommands();

// Start-up: registers the edit commands, installs clearDiagram as the
// shell's "delete every block" hook and the open-compound path as the
// title's last part.
void installEditHooks();

// Program end and tests: destroys the buffers' blocks, resets the undo
// state, the selection and the open-compound stack.
void resetEditStateForTests();

}  // namespace dvx
