#include "files/unknown_records.h"

#include <unordered_map>

#include "dravex.h"
#include "model/extensions.h"
#include "model/node.h"

namespace dvx {
namespace {

struct ExtrasState {
    std::unordered_map<const Node*, BlockFileExtras> byBlock;
    // The hooks a kind had before ours wrapped them.
    KindHooks previous[256];
    bool wrapped[256] = {};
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
    const KindHooks& prev = extrasState().previous[block->kind];
    if (prev.release) {
        prev.release(block);
    } else if (block->ext && block->kind != 12) {
        GFREE(block->ext);
        block->ext = nullptr;
    }
}

void copyWithExtras(Node* copy, const Node* original) {
    const KindHooks& prev = extrasState().previous[original->kind];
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

// Makes sure that destroying or cloning a block of this kind also drops
// or copies its extras (the model calls a compound's hooks for release and
// copy only; its record is its own).
void wrapKindHooks(int kind) {
    ExtrasState& state = extrasState();
    if (kind < 0 || kind > 255 || state.wrapped[kind]) return;
    const KindHooks* current = kindHooks(kind);
    state.previous[kind] = current ? *current : KindHooks{};
    KindHooks hooks = state.previous[kind];
    hooks.release = releaseWithExtras;
    hooks.copy = copyWithExtras;
    setKindHooks(kind, hooks);
    state.wrapped[kind] = true;
}

}  // namespace

BlockFileExtras& blockFileExtras(const Node* block) {
    wrapKindHooks(block->kind);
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
    // Hooks tables may have been cleared by the model's tests; forget what
    // we wrapped so that the next use wraps again.
    for (int kind = 0; kind < 256; ++kind) {
        if (!state.wrapped[kind]) continue;
        const KindHooks* current = kindHooks(kind);
        if (!current || current->release != releaseWithExtras) state.wrapped[kind] = false;
    }
}

std::size_t blockFileExtrasCount() { return extrasState().byBlock.size(); }

}  // namespace dvx
