#include "files/unknown_records.h"

#include <unordered_map>

#include "dravex.h"
#include "model/catalogue/block_behavior.h"
#include "model/node.h"

namespace dvx {
namespace {

struct ExtrasState {
    std::unordered_map<const Node*, BlockFileExtras> byBlock;
    // The hooks a behaviour record had before ours wrapped them.
    std::unordered_map<const BlockBehavior*, ExtensionHooks> previous;
};

ExtrasState& extrasState() {
    static ExtrasState state;
    return state;
}

void freeExtras(BlockFileExtras& extras) {
    if (extras.picture) GFREE(extras.picture);
    extras.picture = nullptr;
}

void releaseWithExtras(Node* block) {
    dropBlockFileExtras(block);
    const ExtensionHooks prev = extrasState().previous[&behaviorOf(block)];
    if (prev.release) {
        prev.release(block);
    } else if (block->ext && block->kind != 12) {
        GFREE(block->ext);
        block->ext = nullptr;
    }
}

void copyWithExtras(Node* copy, const Node* original) {
    const ExtensionHooks prev = extrasState().previous[&behaviorOf(original)];
    if (prev.copy) prev.copy(copy, original);
    if (const BlockFileExtras* extras = findBlockFileExtras(original)) {
        BlockFileExtras& target = blockFileExtras(copy);
        target.records = extras->records;
        target.showsPicture = extras->showsPicture;
        for (int i = 0; i < 4; ++i) target.pictureCell[i] = extras->pictureCell[i];
        target.unavailableType = extras->unavailableType;
        target.unavailableValues = extras->unavailableValues;
        target.dllValues = extras->dllValues;
    }
}

// Makes sure that destroying or cloning a block of this type also drops
// or copies its extras (the model calls a compound's hooks for release and
// copy only; its record is its own). Only the record that serves `block`
// is wrapped, so the other types of its kind keep their own hooks. A record
// registered anew after the wrapping is wrapped again on its next use.
void wrapHooksOf(const Node* block) {
    BlockBehavior& record = behaviorRecordOf(block);
    if (record.extension.release == releaseWithExtras) return;
    extrasState().previous[&record] = record.extension;
    record.extension.release = releaseWithExtras;
    record.extension.copy = copyWithExtras;
}

}  // namespace

BlockFileExtras& blockFileExtras(const Node* block) {
    wrapHooksOf(block);
    return extrasState().byBlock[block];
}

const BlockFileExtras* findBlockFileExtras(const Node* block) {
    auto& map = extrasState().byBlock;
    auto it = map.find(block);
    return it == map.end() ? nullptr : &it->second;
}

void dropBlockFileExtras(const Node* block) {
    auto& map = extrasState().byBlock;
    auto it = map.find(block);
    if (it == map.end()) return;
    freeExtras(it->second);
    map.erase(it);
}

void clearBlockFileExtras() {
    auto& state = extrasState();
    for (auto& [block, extras] : state.byBlock) freeExtras(extras);
    state.byBlock.clear();
}

std::size_t blockFileExtrasCount() { return extrasState().byBlock.size(); }

}  // namespace dvx
