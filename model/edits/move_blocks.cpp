/*
 * Moves or resizes blocks by writing their rectangles directly. Both edits compare first and
 * return false, with the diagram not marked modified, when no coordinate would differ. MoveBlocks
 * leaves its offsets in `moved`, which recordStep reads through shifts() after apply().
 */
#include "model/edits/move_blocks.h"

#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/host.h"

namespace dvx {

namespace {
template <typename T>
T coordinate(int v) {
    return static_cast<T>(v);
}
}  // namespace

bool MoveBlocks::apply() {
    // Without this, a second apply() would report the offsets of the first again.
    moved.clear();
    for (const Place& p : places) {
        auto& r = p.block->rect;
        // Both edges shift by the same offset, which keeps the size: left 10, right 50 sent to x
        // 25 gives dx 15 and right 65.
        const int dx = p.x - r.left, dy = p.y - r.top;
        if (!dx && !dy) continue;
        using C = decltype(r.left);
        r.left = coordinate<C>(r.left + dx);
        r.right = coordinate<C>(r.right + dx);
        r.top = coordinate<C>(r.top + dy);
        r.bottom = coordinate<C>(r.bottom + dy);
        moved.push_back(BlockShift{p.block, dx, dy});
        host().invalidateBlock(p.block);
    }
    if (moved.empty()) return false;
    setDiagramModified(true);
    return true;
}

bool ResizeBlock::apply() {
    auto& r = block->rect;
    using C = decltype(r.left);
    const C right = coordinate<C>(r.left + width), bottom = coordinate<C>(r.top + height);
    if (r.right == right && r.bottom == bottom) return false;
    r.right = right;
    r.bottom = bottom;
    setDiagramModified(true);
    host().invalidateBlock(block);
    return true;
}

}  // namespace dvx
