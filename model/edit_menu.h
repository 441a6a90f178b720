// The Edit menu's state model (the commands are registered by
// app/core_commands.h).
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
    std::string undoText;         // "&Undo %s\tAlt-BkSp": the step Undo takes back
    bool redo = false;            // greyed when there is nothing to redo
    std::string redoText;         // "&Redo %s": the step Redo does again
};

// The state the Edit menu should show now.
EditMenuState editMenuState();

// Hands the current state to the view (View::editMenuChanged).
void updateEditMenu();

// Program end and tests: destroys the buffers' blocks, resets the undo
// state, the selection and the open-compound stack.
void resetEditStateForTests();

}  // namespace dvx
