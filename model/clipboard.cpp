/*
 * Holds the edit buffers in one shared object and moves, copies or destroys the block lists in
 * them. Which function fits depends on whether the list owns its blocks.
 */
#include "model/clipboard.h"

#include <utility>

#include "model/blocks.h"
#include "model/node.h"
#include "model/util/list.h"
#include "model/util/messages.h"

namespace dvx {

EditBuffers& editBuffers() {
    static EditBuffers buffers;
    return buffers;
}

void destroyBlockList(List& list) {
    // Last first, each block leaving the list before it is destroyed.
    while (list.curSize > 0) {
        auto* block = static_cast<Node*>(_REMOVELASTMEMBER(&list));
        DVX_ASSERT(block->flags2 & kNodeDetached);
        deleteBlock(block, true);
    }
    freeListItems(&list);
}

void moveBlockList(List& to, List& from) {
    DVX_ASSERT(to.curSize == 0);
    freeListItems(&to);
    // The assignment takes over the whole list structure; resetting the source afterwards leaves a
    // single list holding these members.
    to = from;
    from = List{};
}

void swapBlockLists(List& a, List& b) { std::swap(a, b); }

void copyBlockList(List& to, const List& from) {
    to.curSize = 0;
    // Clears the old slots up to maxSize, because setting the size alone would leave stale
    // pointers behind.
    for (int i = 0; i < to.maxSize; ++i) to.items[i] = nullptr;
    for (int i = 0; i < from.curSize; ++i) _ADDLISTMEMBER(&to, from.items[i]);
}

bool clipboardEmpty() { return editBuffers().clipboard.curSize == 0; }

void resetEditBuffers() {
    EditBuffers& e = editBuffers();
    destroyBlockList(e.clipboard);
    destroyBlockList(e.undoBuffer);
    freeListItems(&e.pasted);
}

}  // namespace dvx
