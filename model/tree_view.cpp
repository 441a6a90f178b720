#include "model/tree_view.h"

#include "model/model_state.h"
#include "model/node.h"

namespace dvx {

LevelViewHooks& levelViewHooks() {
    static LevelViewHooks hooks;
    return hooks;
}

void showBlockWindow(Node* block) {
    if (levelViewHooks().showBlock) levelViewHooks().showBlock(block);
}

void hideBlockWindow(Node* block) {
    if (levelViewHooks().hideBlock) levelViewHooks().hideBlock(block);
}

void showCurrentLevel() {
    List* members = currentMemberList();
    if (!members || !levelViewHooks().showBlock) return;
    for (int i = 0; i < members->curSize; ++i) showBlockWindow(static_cast<Node*>(members->items[i]));
}

void hideCurrentLevel() {
    List* members = currentMemberList();
    if (!members || !levelViewHooks().hideBlock) return;
    for (int i = 0; i < members->curSize; ++i) hideBlockWindow(static_cast<Node*>(members->items[i]));
}

}  // namespace dvx
