// The program's own block buffers: the clipboard (blocks removed by Cut or
// copied by Copy), the undo buffer (the blocks an Undo would bring back) and
// the pasted list (the blocks placed by the last Paste).
//
// Ownership: the clipboard and the undo buffer own their blocks. They are
// detached deep copies (or cut blocks): not registered, no parent, their
// subtrees detached too. A block leaves a buffer only by moving to another
// owner (moveBlockList) or by being destroyed (destroyBlockList), so no
// block is ever owned twice. The pasted list only refers to blocks of the
// diagram; it owns nothing.
#pragma once

#include "dravex.h"

namespace dvx {

struct Node;

struct EditBuffers {
    List clipboard{};
    List undoBuffer{};
    List pasted{};
};

EditBuffers& editBuffers();

// Destroys every block of `list` with its subtree and empties the list.
void destroyBlockList(List& list);

// Moves every member of `from` to `to` (whose own members must have been
// handed on or destroyed already); `from` is left empty.
void moveBlockList(List& to, List& from);

// Exchanges the members of two lists.
void swapBlockLists(List& a, List& b);

// Replaces the members of `to` by those of `from` (a copy of the pointers;
// only for lists that own nothing, like the pasted list).
void copyBlockList(List& to, const List& from);

bool clipboardEmpty();

// Destroys the clipboard's and the undo buffer's blocks and empties all
// three lists (program end and tests).
void resetEditBuffers();

}  // namespace dvx
