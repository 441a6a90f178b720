/*
 * Makes, copies, positions or pastes blocks. CreateBlock and CloneAndWire leave their result in
 * `made`, null on failure, and record no step. PlaceBlock then shifts the block to its place and
 * ends the hold, so one step covers both.
 */
#include "model/edits/place_edits.h"

#include "model/blocks.h"
#include "model/clone.h"
#include "model/edit.h"
#include "model/history.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/list.h"

namespace dvx {

bool CreateBlock::apply() {
    made = createBlockOfType(type, 0, 0);
    return made != nullptr;
}

bool CloneAndWire::apply() {
    original->clone = nullptr;
    made = cloneBlock(original);
    if (!made) return false;
    wireClone(original, true);
    // fixCopiedVariables takes a list, so the single copy gets a temporary one; freeing its items
    // leaves the block itself alive.
    List copies{};
    _ADDLISTMEMBER(&copies, made);
    fixCopiedVariables(copies, true);
    freeListItems(&copies);
    return true;
}

// The hold must end inside apply(): recordStep commits right afterwards, and commitEdit does
// nothing while an edit is held.
bool PlaceBlock::apply() {
    auto& r = block->rect;
    using C = decltype(r.left);
    const int dx = x - r.left, dy = y - r.top;
    r.left = static_cast<C>(r.left + dx);
    r.right = static_cast<C>(r.right + dx);
    r.top = static_cast<C>(r.top + dy);
    r.bottom = static_cast<C>(r.bottom + dy);
    setDiagramModified(true);
    // The block made at the placement's start joins this step.
    holdEdit(false);
    return true;
}

bool PasteAt::apply() {
    pasteAt(x, y);
    return true;
}

}  // namespace dvx
