// The command-table entries of the Edit and Simulate commands. The
// operations are the model's and the engine's; the shell puts them in the
// table (installCore() calls both).
#pragma once

namespace dvx {

// Undo (200), Cut (201), Copy (202), Clear (204), Rotate (205), Create
// Compound (207) and Go Up (217): the commands that need no mouse. Paste
// (203), Dissolve (208), Open (216) and Delete One Block (218) act on a
// point or a block picked on the canvas; the canvas calls pasteAt,
// dissolveCompound, openCompound and deleteOneBlock with it. The model's
// operations refuse themselves during a run.
void registerEditCommands();

// Go (55), Stop (56, 111), Continue (57), Step (53), Evaluate once (54),
// Reset (58) and Snap States (247).
void registerSimulateCommands();

}  // namespace dvx
