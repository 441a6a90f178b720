// Edits refused during a run.
//
// While a run is active the step loop holds the addresses of every block's
// inputs and outputs, so an edit that deletes or moves blocks, connectors or
// signal storage (Cut, Clear, Undo, Create Compound, Dissolve, Delete One
// Block, Paste, adding or removing connectors and wires, New, Open, Add)
// would leave it reading freed memory. Such edits are edit objects, refused
// in their one apply path (model/edits/diagram_edit.h); the few entry
// points that are no edit (Undo, Redo, New's question, the commands that
// start a placement or arm a tool) ask refuseWhileRunning() themselves.
// When refused, nothing changes.
//
// The model does not know the engine: installCore() tells it how to ask
// whether a run is active.
#pragma once

namespace dvx {

// Installs the question "is a run active?" (null: never).
void setRunActiveQuery(bool (*query)());

bool runIsActive();

// During a run: beeps, says "Stop the simulation before changing the
// diagram" on the status line and returns true (refused); otherwise false.
bool refuseWhileRunning();

}  // namespace dvx
