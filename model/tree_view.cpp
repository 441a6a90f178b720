/*
 * Passes block window requests to the installed view, one for each member of the current list. The
 * level functions use whichever list is current when called, and do nothing when there is none.
 */
#include "model/tree_view.h"

#include "model/model_state.h"
#include "model/node.h"
#include "model/util/view.h"

namespace dvx {

void showBlockWindow(Node* block) { view().showBlock(block); }

void hideBlockWindow(Node* block) { view().hideBlock(block); }

void showCurrentLevel() {
    List* members = currentMemberList();
    if (!members) return;
    for (int i = 0; i < members->curSize; ++i) showBlockWindow(static_cast<Node*>(members->items[i]));
}

void hideCurrentLevel() {
    List* members = currentMemberList();
    if (!members) return;
    for (int i = 0; i < members->curSize; ++i) hideBlockWindow(static_cast<Node*>(members->items[i]));
}

}  // namespace dvx
