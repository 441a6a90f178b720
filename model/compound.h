// Making a compound block from the selection and dissolving one again.
//
// A compound's connectors are pass-through connectors: an input's source is
// the outside output that fed the inner block, and its targets are the
// inner inputs; an output's source is the inner output and its targets the
// outside inputs. So the wiring behaves exactly as before the compound was
// made.
#pragma once

namespace dvx {

struct Node;
struct Wart;

// Create Compound (207): the selected blocks become the members of a new
// compound in the current level, named through the view's "Compound &Name"
// question (the headless view asks the host with OK and Cancel and leaves
// the name empty). "No nodes in group" for an empty selection. Returns the compound, or null when nothing was made.
Node* createCompoundFromSelection();

// Inserts the compound's new connector `c` into the connection at the
// inner connector `w` (the selection decides which of w's targets are
// inside).
void insertPassThroughConnector(Wart* c, Wart* w);

// Orders the compound's inputs by the top edge of the inner block each one
// feeds first and its outputs by the top edge of the inner block feeding
// each (stable), then numbers both sides 1, 2, 3 ...
void orderCompoundConnectors(Node* compound);

// Dissolve Compound (208): the members move up into the compound's level,
// the wires through its connectors are joined again, the compound is
// deleted. Beeps for anything that is not a closed compound.
bool dissolveCompound(Node* compound);

}  // namespace dvx
