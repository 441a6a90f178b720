// The Edit menu's operations on the diagram: Cut, Copy, Paste, Clear,
// Rotate, Delete One Block and clearing the whole diagram. Wires among the
// blocks moved travel with them; wires to the rest of the diagram are cut.
#pragma once

#include "dravex.h"

namespace dvx {

struct Node;

// Cut (201): the selection moves to the clipboard, the old clipboard to the
// undo buffer. The selection must not be empty (program error).
void cutSelection();
// Clear (204): the selection moves to the undo buffer.
void clearSelection();
// Copy (202): detached deep copies of the selection replace the clipboard
// (the old clipboard goes to the undo buffer). Beeps when nothing is
// selected.
void copySelection();
// Paste (203): copies of the clipboard placed with their common top-left
// corner at (x, y) in the current level. "clipboard empty!" when empty.
void pasteAt(int x, int y);
// Rotate (205): turns every selected block by 180 degrees (connectors to
// the other sides). Nothing when the selection is empty.
void rotateSelection();
// Delete One Block (218) on the clicked block; not undoable.
void deleteOneBlock(Node* block);

// Deletes every block of the diagram (New): the undo state is reset, opened
// compounds are closed, the diagram is not modified afterwards. The
// clipboard and the undo buffer survive.
void clearDiagram();

// Pieces the undo steps share with the commands above.

// Cut or Clear of the current selection (cut: true for Cut).
void removeSelection(bool cut);
// Leaves every opened level that lies inside one of `blocks` (they are
// about to leave the diagram), so the level shown stays part of it.
void leaveLevelsInside(const List& blocks);
// Puts detached blocks (from a buffer) back into the diagram: registered
// with new ids at the end of globalNodes, the top blocks in the member list
// of `compound` (shown when it is the current level), signal records made
// again and variables re-linked by name.
void reattachBlocks(const List& blocks, Node* compound);
// Keeps only the blocks of `list` that are still members of `compound`'s
// member list (a block moved or deleted since is dropped).
void keepMembersOf(List& list, Node* compound);
// True when `compound` is still part of the diagram (the root or a
// registered compound).
bool compoundStillExists(const Node* compound);
// Selects every block of `list` (after deselecting all).
void selectList(const List& list);
// Rotates the selected blocks (no undo bookkeeping).
void rotateSelectedBlocks();
// Drops `block` and its subtree from the pasted list, and the undo state when
// the command's compound lies inside it (the block is about to be deleted).
void forgetBlockInEditState(Node* block);
// Flips `rotated` and moves every connector to the other side.
void rotateBlock(Node* block);

}  // namespace dvx
