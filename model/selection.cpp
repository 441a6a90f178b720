/*
 * Keeps kNodeSelected on each block in step with the candidateGroup list, changing both together.
 * The edit menu is refreshed only when the selection turns from empty to non-empty or back.
 */
#include "model/selection.h"

#include "model/edit_menu.h"
#include "model/node.h"
#include "model/util/list.h"

namespace dvx {

namespace {
struct SelectionListeners {
    void (*discarded)() = nullptr;
};
SelectionListeners& listeners() {
    static SelectionListeners l;
    return l;
}
}  // namespace

void setSelectionDiscardedListener(void (*listener)()) { listeners().discarded = listener; }

void selectBlock(Node* block) {
    // The flag test keeps a block from entering the list twice.
    if (!block || (block->flags & kNodeSelected)) return;
    block->flags |= kNodeSelected;
    _ADDLISTMEMBER(&candidateGroup(), block);
    if (candidateGroup().curSize == 1) updateEditMenu();
}

void deselectBlock(Node* block) {
    if (!block) return;
    block->flags &= ~kNodeSelected;
    List& group = candidateGroup();
    if (_REMOVEFROMLIST(&group, block) >= 0 && group.curSize == 0) updateEditMenu();
}

void deselectAll() {
    List& group = candidateGroup();
    for (int i = 0; i < group.curSize; ++i) static_cast<Node*>(group.items[i])->flags &= ~kNodeSelected;
    // Read before the list is freed, because its size decides whether the menu needs refreshing.
    // The listener is called even when nothing was selected.
    const bool hadSelection = group.curSize > 0;
    freeListItems(&group);
    if (listeners().discarded) listeners().discarded();
    if (hadSelection) updateEditMenu();
}

bool isSelected(const Node* block) { return block && (block->flags & kNodeSelected); }

int selectionSize() { return candidateGroup().curSize; }

}  // namespace dvx
