/*
 * A side table from block address to the file data that the block itself does not hold. Entries
 * appear on first use through blockFileExtras, which also installs the hooks that drop or copy
 * them along with their block. Lookups through findBlockFileExtras create nothing.
 */
#include "files/unknown_records.h"

#include <unordered_map>

#include "dravex.h"
#include "model/extensions.h"
#include "model/node.h"

namespace dvx {
namespace {

struct ExtrasState {
    std::unordered_map<const Node*, BlockFileExtras> byBlock;
};

ExtrasState& extrasState() {
    static ExtrasState state;
    return state;
}

// The entry owns its picture, and erasing the map entry would not free it, so this must run before
// any entry is removed.
void freeExtras(BlockFileExtras& extras) {
    if (extras.picture) GFREE(extras.picture);
    extras.picture = nullptr;
}

void dropExtras(Node* block) { dropBlockFileExtras(block); }

void copyExtras(Node* copy, const Node* original) {
    if (const BlockFileExtras* extras = findBlockFileExtras(original)) {
        // Inserting the copy's entry may rehash the map, but pointers to unordered_map elements
        // stay valid, so extras can still be read. The picture pointer is not copied, since both
        // entries would free it.
        BlockFileExtras& target = blockFileExtras(copy);
        target.records = extras->records;
        target.showsPicture = extras->showsPicture;
        for (int i = 0; i < 4; ++i) target.pictureCell[i] = extras->pictureCell[i];
        target.unavailableType = extras->unavailableType;
        target.unavailableValues = extras->unavailableValues;
        target.dllValues = extras->dllValues;
    }
}

}  // namespace

BlockFileExtras& blockFileExtras(const Node* block) {
    // Destroying or cloning a block of any type drops or copies its extras.
    setBlockSideDataHooks({dropExtras, copyExtras});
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
