// The selection: the blocks picked on the canvas, in the order they were
// picked (candidateGroup, model/util/list.h). Each carries `selected`.
#pragma once

namespace dvx {

struct Node;

// Sets `selected` and appends the block (nothing when already selected).
void selectBlock(Node* block);
// Clears `selected` and removes the block from the selection.
void deselectBlock(Node* block);
// Clears `selected` on every selected block, frees the selection and tells
// the listener (the linear-analysis library) that it was discarded.
void deselectAll();

// Installed by installCore(); null: nobody is told.
void setSelectionDiscardedListener(void (*listener)());

bool isSelected(const Node* block);
int selectionSize();

}  // namespace dvx
