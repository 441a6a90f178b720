/*
 * Keeps each kind's hooks in the behaviour records, and the block sizer and side-data hooks in one
 * static table. Setters overwrite what was there, and sizeBlock looks the sizer up at each call.
 * The compound functions go through compoundExt, which answers null for a null block or another
 * kind, so they need no kind check of their own.
 */
#include "model/extensions.h"

#include <algorithm>
#include <cstring>

#include "model/catalogue/block_type.h"
#include "model/names.h"
#include "model/node.h"
#include "model/util/list.h"
#include "model/util/pool.h"

namespace dvx {
namespace {

struct HookTable {
    BlockSizer sizer = nullptr;
    BlockSideDataHooks sideData;
};

// The table is built on first use, so a module may register hooks during static initialisation.
HookTable& hookTable() {
    static HookTable table;
    return table;
}

// Default size: the caption in an 8 x 16 cell, one cell row per connector.
void defaultSizer(Node* block) {
    const int cellWidth = 8, cellHeight = 16;
    // Two spare cells go beside the caption: 5 characters give 7 cells, 56 wide. An empty caption
    // gives 2, raised to 3 below, so 24 wide.
    const int textCells = static_cast<int>(caption(block).size()) + 2;
    const int rows = std::max({1, static_cast<int>(block->inputs.curSize),
                               static_cast<int>(block->outputs.curSize)});
    block->rect.right = static_cast<std::int32_t>(block->rect.left + std::max(3, textCells) * cellWidth);
    block->rect.bottom = static_cast<std::int32_t>(block->rect.top + rows * cellHeight);
}

}  // namespace

void setKindHooks(int kind, const KindHooks& hooks) {
    if (kind < 0 || kind > 255) return;
    // The whole record is replaced, so a hook left null in `hooks` removes an earlier one.
    forEachBehaviorOfKind(kind, [&](BlockBehavior& b) { b.extension = hooks; });
}

const KindHooks* kindHooks(int kind) {
    if (kind < 0 || kind > 255) return nullptr;
    const ExtensionHooks& hooks = kindBehavior(kind).extension;
    const bool any = hooks.create || hooks.release || hooks.copy || hooks.caption;
    return any ? &hooks : nullptr;
}

void clearKindHooks() {
    forEachBehavior([](BlockBehavior& b) { b.extension = ExtensionHooks{}; });
}

void setBlockSideDataHooks(const BlockSideDataHooks& hooks) { hookTable().sideData = hooks; }

const BlockSideDataHooks& blockSideDataHooks() { return hookTable().sideData; }

CompoundExt* compoundExt(const Node* block) {
    // `ext` is untyped, so the kind must be checked before the cast.
    if (!block || block->kind != kKindCompound) return nullptr;
    return static_cast<CompoundExt*>(block->ext);
}

List* compoundMembers(const Node* block) {
    CompoundExt* ext = compoundExt(block);
    return ext ? ext->members : nullptr;
}

void releaseCompoundRecord(Node* block) {
    CompoundExt* ext = compoundExt(block);
    if (!ext) return;
    // The list's items go first, then the list, then the record that points to it. Clearing `ext`
    // makes a second call do nothing.
    if (ext->members) {
        freeListItems(ext->members);
        GFREE(ext->members);
    }
    GFREE(ext);
    block->ext = nullptr;
}

void setBlockSizer(BlockSizer sizer) { hookTable().sizer = sizer; }

void sizeBlock(Node* block) {
    (hookTable().sizer ? hookTable().sizer : defaultSizer)(block);
}

}  // namespace dvx
