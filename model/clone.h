// Deep copies of blocks and whole compounds, and re-making the copies'
// wires. Used by Copy and Paste and by the Library menu.
//
// Every block cloned sets its `clone` field to its copy, so wiring can find
// the copy of a wire's source. Registration follows the model's switches
// (ModelState::registrationEnabled, levelMembershipEnabled): Copy clones
// into the clipboard with registration off, Paste registers the copies but
// places them itself.
#pragma once

#include "dravex.h"

namespace dvx {

struct Node;

// Deep copy of `block` at the same place: same catalogue entry and
// connector counts (control connector included), rect, name text, `member`,
// rotation, connector labels and vector/scalar marks, parameters and the
// kind's extension record; a compound gets a new member list holding clones
// of its members (recursively). Parent: the current compound when the
// block's parent is the current compound or none, else the clone of its
// parent. Variables are not linked by name here (see fixCopiedVariables).
// Null when the diagram is full.
Node* cloneBlock(Node* block);

// Re-makes the wires of `block`'s copy: each input (control connector
// included) whose source's owner is marked `detached` (or any source, when
// onlyMarked is false) is fed by the same connector of the source owner's
// copy. For a compound, its outputs are fed from the copies of the inner
// sources and the members' wires inside it are copied too.
void wireClone(Node* block, bool onlyMarked);

// Clones every block of `originals` into `copies` (appended) and wires the
// copies among themselves (only wires whose source owner is marked
// `detached`, i.e. also being copied). Stops at the first block that could
// not be made. Returns the number of copies made.
int cloneGroup(const List& originals, List& copies);

// Variables of freshly made copies. Every variable writer (input wired, name
// not local) inside a copied compound gets a new name: its name up to the
// first '@', '@', then the id of its parent compound when that is not 0;
// every variable of that copy with the old name takes the new name.
// When `linkToDiagram` is set (the copies are registered), the renamed
// groups share one new record each, the other copied variables are linked
// by name, and a copy that would become a second writer of a diagram name
// is renamed the same way (with the variables of its name among the copies).
void fixCopiedVariables(const List& copies, bool linkToDiagram);

}  // namespace dvx
