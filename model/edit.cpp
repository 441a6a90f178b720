// Cut, Copy, Paste, Clear, Rotate, Delete One Block and clearing the
// diagram, with the pieces the undo steps share.
#include "model/edit.h"

#include "model/util/on_unwind.h"

#include <climits>
#include <exception>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/library_menu.h"
#include "model/clipboard.h"
#include "model/clone.h"
#include "model/connect.h"
#include "model/edit_menu.h"
#include "model/edits/removal_edits.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/model_lists.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "model/tree.h"
#include "model/undo.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "model/util/messages.h"
#include "model/variables.h"
#include "model/wart_lookup.h"

namespace dvx {

namespace {

// Makes another compound the level being edited for the length of one
// operation (no windows change).
class TemporaryLevel {
public:
    explicit TemporaryLevel(Node* compound)
        : savedCompound_(modelState().currentCompound), savedMembers_(modelState().currentMembers) {
        // Both fields are saved before the level changes. A null compound, or the one already
        // current, leaves the level as it is.
        if (compound && compound != savedCompound_) setCurrentLevel(compound);
    }
    ~TemporaryLevel() {
        // Writes the saved pointers straight back, so the saved compound and its member list must
        // still exist when the scope ends.
        modelState().currentCompound = savedCompound_;
        modelState().currentMembers = savedMembers_;
    }
    // A copy would restore the level a second time when it is destroyed, perhaps after the level
    // had properly changed.
    TemporaryLevel(const TemporaryLevel&) = delete;
    TemporaryLevel& operator=(const TemporaryLevel&) = delete;

private:
    Node* savedCompound_;
    List* savedMembers_;
};

// Tells blocks that travel together from the rest of the diagram. detachOne sets the mark for
// good, MarkedDetached only for the length of a copy.
bool isDetached(const Node* block) { return block->flags2 & kNodeDetached; }

// A block leaving the diagram gives up its share of a variable group; when
// it was the group's writer the group loses its source (the output behind
// it may be destroyed with the buffer later).
void leaveVariableGroup(Node* block) {
    detachSystemVariableFeed(block);
    SignalRecord* record = signalRecord(block);
    if (!record) return;
    // The writer is known by its first input: the group's source is the very output wired to it.
    // With a refCount of 1 no other block shares the record, so there is nothing to clear.
    Wart* in1 = inputWart(block, 1);
    if (isVariableKind(block->kind) && record->refCount > 1 && in1 && in1->source &&
        record->source == in1->source)
        record->source = nullptr;
    // Comes last, because the source has to be cleared while this block still holds its share of
    // the record.
    releaseSignalRecord(block);
}

int detachOne(Node* block, void* registered) {
    // registered points to the flag given to detachSubtree. It is false for the clones made by
    // Copy, which have no place in the block numbering to give up.
    if (*static_cast<bool*>(registered) && block->id != 0) unregisterBlock(block);
    leaveVariableGroup(block);
    block->flags2 |= kNodeDetached;
    return 0;
}

// Detach a subtree: unregister (unless it is a copy that never was),
// release signal records, mark `detached`.
void detachSubtree(Node* block, bool registered) {
    operateNodeTree(block, detachOne, &registered);
}

// Every block of the moving group must carry the detached mark before this runs. With A wired to B
// and B to C, moving A and B keeps the first wire and cuts the second.
void cutOutsideWires(Node* block) {
    auto cutInput = [](Wart* in) {
        if (in && in->source && !isDetached(in->source->owner)) disconnectInput(in);
    };
    cutInput(block->control);
    for (int i = 0; i < block->inputs.curSize; ++i) cutInput(static_cast<Wart*>(block->inputs.items[i]));
    for (int i = 0; i < block->outputs.curSize; ++i) {
        Wart* out = static_cast<Wart*>(block->outputs.items[i]);
        // Runs backwards so that a target dropping out of the list as its wire is cut shifts only
        // entries already visited.
        for (int k = out->targets.curSize - 1; k >= 0; --k) {
            Wart* target = static_cast<Wart*>(out->targets.items[k]);
            if (!isDetached(target->owner)) disconnectInput(target);
        }
    }
}

// The selection's members, handed over: candidateGroup is left empty.
List takeSelection() {
    // The struct copy takes over the items array. Resetting the group to an empty List keeps two
    // lists from owning the same array.
    List taken = candidateGroup();
    candidateGroup() = List{};
    for (int i = 0; i < taken.curSize; ++i) static_cast<Node*>(taken.items[i])->flags &= ~kNodeSelected;
    return taken;
}

void reattachTree(Node* block, bool top) {
    block->flags2 &= ~kNodeDetached;
    // Only a top block joins the member list of the current level. Nested blocks are still in
    // their own compound's list, so membership is switched off while they are registered.
    if (top) {
        registerBlock(block);
    } else {
        ModeSwitchesOff off(kSwitchLevelMembership);
        registerBlock(block);
    }
    // Detaching released the signal record, so a block that needs one gets a new one here.
    if (needsSignalRecord(block) && !signalRecord(block)) makeSignalRecord(block);
    if (List* members = compoundMembers(block)) {
        for (int i = 0; i < members->curSize; ++i) reattachTree(static_cast<Node*>(members->items[i]), false);
    }
}

// The originals of a Copy are marked detached while they are cloned (so
// that wires to blocks outside the group are not copied); the marks go
// however the copy ends.
class MarkedDetached {
public:
    explicit MarkedDetached(const List& group) : group_(group) {
        // Marks only the listed blocks, not the members inside a compound. The list is held by
        // reference and must stay unchanged until the destructor has cleared the marks.
        for (int i = 0; i < group_.curSize; ++i) static_cast<Node*>(group_.items[i])->flags2 |= kNodeDetached;
    }
    ~MarkedDetached() {
        for (int i = 0; i < group_.curSize; ++i) static_cast<Node*>(group_.items[i])->flags2 &= ~kNodeDetached;
    }
    MarkedDetached(const MarkedDetached&) = delete;
    MarkedDetached& operator=(const MarkedDetached&) = delete;

private:
    const List& group_;
};

void relinkVariables(Node* block) {
    if (isVariableKind(block->kind)) linkVariableByName(block);
    if (List* members = compoundMembers(block)) {
        for (int i = 0; i < members->curSize; ++i) relinkVariables(static_cast<Node*>(members->items[i]));
    }
}

void repaintDiagram() { host().invalidateBlock(nullptr); }

}  // namespace

// The pointer is looked up, not followed, so it may be one kept from a compound that has since
// been destroyed. The root is tested separately from the registered blocks.
bool compoundStillExists(const Node* compound) {
    if (!compound) return false;
    if (compound == rootCompound()) return true;
    return findFromBack(&globalNodes(), compound) >= 0;
}

void keepMembersOf(List& list, Node* compound) {
    // When the compound is gone there are no members to match, and the list ends up empty.
    List* members = compoundStillExists(compound) ? compoundMembers(compound) : nullptr;
    std::unordered_set<const void*> present;
    if (members) present.insert(members->items, members->items + members->curSize);
    int kept = 0;
    for (int i = 0; i < list.curSize; ++i) {
        // Compacts in place and keeps the order: A, B, C with B moved elsewhere becomes A, C with
        // a count of 2. Entries are compared by address only, so deleted blocks are not touched.
        if (present.count(list.items[i])) list.items[kept++] = list.items[i];
    }
    for (int i = kept; i < list.curSize; ++i) list.items[i] = nullptr;
    list.curSize = kept;
}

void selectList(const List& list) {
    // Deselecting comes first, so list must not be the selection's own list.
    deselectAll();
    for (int i = 0; i < list.curSize; ++i) selectBlock(static_cast<Node*>(list.items[i]));
}

void rotateBlock(Node* block) {
    // Each step is an exclusive or, so rotating a second time restores the block and its
    // connectors exactly.
    block->flags ^= kNodeRotated;
    for (List* side : {&block->inputs, &block->outputs}) {
        for (int i = 0; i < side->curSize; ++i) static_cast<Wart*>(side->items[i])->flags ^= kWartFlipped;
    }
    // The control connector is in neither the input nor the output list and has to be flipped on
    // its own.
    if (block->control) block->control->flags ^= kWartFlipped;
    host().invalidateBlock(block);
}

void leaveLevelsInside(const List& blocks) {
    // Asks for the current level on every call, since goUp changes it. With B open inside A,
    // removing A goes up twice, first out of B and then out of A.
    auto shownLevelIsInside = [&blocks] {
        const Node* shown = currentCompound();
        for (int i = 0; i < blocks.curSize; ++i) {
            if (isInSubtree(shown, static_cast<const Node*>(blocks.items[i]))) return true;
        }
        return false;
    };
    while (openDepth() > 0 && shownLevelIsInside()) goUp();
}

void reattachBlocks(const List& blocks, Node* compound) {
    // If the original compound has gone, the blocks land in the level now shown.
    if (!compoundStillExists(compound)) compound = currentCompound();
    // Must be worked out before TemporaryLevel takes effect: inside that scope the target compound
    // is the current one.
    const bool shown = compound == currentCompound();
    {
        // registerBlock adds top blocks to the current level, so the target compound has to be
        // current while they are reattached.
        TemporaryLevel level(compound);
        for (int i = 0; i < blocks.curSize; ++i) {
            Node* block = static_cast<Node*>(blocks.items[i]);
            block->parent = compound;
            reattachTree(block, true);
        }
        // A second pass, run once the whole group is registered, so that linking by name can also
        // meet variables later in the list.
        for (int i = 0; i < blocks.curSize; ++i) relinkVariables(static_cast<Node*>(blocks.items[i]));
    }
    if (shown) {
        for (int i = 0; i < blocks.curSize; ++i) showBlockWindow(static_cast<Node*>(blocks.items[i]));
    }
    if (blocks.curSize) setDiagramModified(true);
    repaintDiagram();
}

void removeSelection(bool cut) {
    List& group = candidateGroup();
    DVX_ASSERT_TEXT(group.curSize > 0, "candidateGroup && candidateGroup->curSize");
    if (group.curSize == 0) return;
    EditBuffers& e = editBuffers();
    // The undo buffer holds one step, so its old blocks are destroyed before anything moves in.
    // Cutting X with Y on the clipboard and Z in the undo buffer destroys Z, moves Y to the undo
    // buffer and X to the clipboard.
    destroyBlockList(e.undoBuffer);
    List removed = takeSelection();
    if (cut) {
        moveBlockList(e.undoBuffer, e.clipboard);
        moveBlockList(e.clipboard, removed);
    } else {
        moveBlockList(e.undoBuffer, removed);
    }
    // The blocks have already changed lists, so the passes below read them from the buffer they
    // ended up in.
    const List& moved = cut ? e.clipboard : e.undoBuffer;
    // Last first: a block removed from the end of globalNodes and of the
    // member list renumbers nothing, so clearing many blocks stays linear.
    for (int i = moved.curSize - 1; i >= 0; --i) {
        Node* block = static_cast<Node*>(moved.items[i]);
        hideBlockWindow(block);
        detachSubtree(block, true);
        block->parent = nullptr;
        block->flags &= ~kNodeMember;
    }
    // Needs a pass of its own: cutting wires during the loop above would also cut those to blocks
    // of the group not yet marked detached.
    for (int i = 0; i < moved.curSize; ++i) cutOutsideWires(static_cast<Node*>(moved.items[i]));
    // The pasted list has served (a redo or the undo of a Paste); its
    // blocks are now in a buffer.
    freeListItems(&e.pasted);
    setDiagramModified(true);
    repaintDiagram();
    recordUndoableCommand(cut ? kCmdCut : kCmdClear);
    nameEdit(cut ? "Cut" : "Clear");
    updateEditMenu();
}

bool RemoveSelection::apply() {
    removeSelection(cut);
    return true;
}

void cutSelection() { applyNew<RemoveSelection>(true); }
void clearSelection() { applyNew<RemoveSelection>(false); }

void copySelection() {
    List& group = candidateGroup();
    if (group.curSize == 0) {
        host().beep();
        return;
    }
    EditBuffers& e = editBuffers();
    // From here on the old undo blocks are gone. The old clipboard takes their place, which is
    // what lets the unwind step bring it back.
    destroyBlockList(e.undoBuffer);
    moveBlockList(e.undoBuffer, e.clipboard);

    {
        // A copy cut short leaves the clipboard as it was.
        OnUnwind restore([&e] {
            // Throws away the clones made so far, to make room for the old clipboard.
            destroyBlockList(e.clipboard);
            moveBlockList(e.clipboard, e.undoBuffer);
        });
        // With both switches off the clones get no ids and join no level, which is why they are
        // detached below with registered set to false.
        ModeSwitchesOff off(kSwitchRegistration | kSwitchLevelMembership);
        MarkedDetached marks(group);
        cloneGroup(group, e.clipboard);
    }

    fixCopiedVariables(e.clipboard, false);
    for (int i = 0; i < e.clipboard.curSize; ++i) {
        Node* copy = static_cast<Node*>(e.clipboard.items[i]);
        copy->parent = nullptr;
        copy->flags &= ~kNodeMember;
        detachSubtree(copy, false);
    }
    // Empties only the list: blocks pasted earlier stay in the diagram.
    freeListItems(&e.pasted);
    recordUndoableCommand(kCmdCopy);
    updateEditMenu();
}

void pasteAt(int x, int y) {
    EditBuffers& e = editBuffers();
    if (e.clipboard.curSize == 0) {
        _WINMSG("clipboard empty!");
        return;
    }
    destroyBlockList(e.undoBuffer);
    freeListItems(&e.pasted);

    // Finds the common corner, whose x and y may come from different blocks. Blocks at (10, 40)
    // and (30, 20) have the corner (10, 20); pasting at (100, 100) moves both by (90, 80), to
    // (100, 120) and (120, 100).
    int left = INT_MAX, top = INT_MAX;
    for (int i = 0; i < e.clipboard.curSize; ++i) {
        const Node* block = static_cast<const Node*>(e.clipboard.items[i]);
        if (block->rect.left < left) left = block->rect.left;
        if (block->rect.top < top) top = block->rect.top;
    }
    const int dx = x - left, dy = y - top;

    {
        // The copies registered so far stand in no level until the paste
        // places them: a paste cut short takes them out again, last first
        // (a compound's members follow it).
        const int before = blockCount();
        OnUnwind takeBack([&e, before] {
            // The list is emptied first so that it keeps no pointers to the blocks deleted next.
            // Ids end at blockCount(): with 12 blocks before and 15 now, 15, 14 and 13 are
            // deleted.
            freeListItems(&e.pasted);
            while (blockCount() > before) deleteBlock(blockById(blockCount()), false);
        });
        // Unlike in Copy, registration stays on, so the copies get ids. They join the current
        // level in the loop below.
        ModeSwitchesOff off(kSwitchLevelMembership);
        cloneGroup(e.clipboard, e.pasted);
    }

    List* members = currentMemberList();
    for (int i = 0; i < e.pasted.curSize; ++i) {
        Node* copy = static_cast<Node*>(e.pasted.items[i]);
        copy->parent = currentCompound();
        copy->rect.left = static_cast<std::int32_t>(copy->rect.left + dx);
        copy->rect.right = static_cast<std::int32_t>(copy->rect.right + dx);
        copy->rect.top = static_cast<std::int32_t>(copy->rect.top + dy);
        copy->rect.bottom = static_cast<std::int32_t>(copy->rect.bottom + dy);
        if (members) {
            _ADDLISTMEMBER(members, copy);
            copy->flags |= kNodeMember;
        } else {
            copy->flags &= ~kNodeMember;
        }
    }
    fixCopiedVariables(e.pasted, true);
    // Windows come after placing, when each copy has its final rectangle and parent.
    for (int i = 0; i < e.pasted.curSize; ++i) showBlockWindow(static_cast<Node*>(e.pasted.items[i]));
    setDiagramModified(true);
    repaintDiagram();
    recordUndoableCommand(kCmdPaste);
    nameEdit("Paste");
    updateEditMenu();
}

void rotateSelectedBlocks() {
    List& group = candidateGroup();
    for (int i = 0; i < group.curSize; ++i) rotateBlock(static_cast<Node*>(group.items[i]));
    if (group.curSize) setDiagramModified(true);
}

void rotateSelection() {
    if (candidateGroup().curSize == 0) return;
    rotateSelectedBlocks();
    freeListItems(&editBuffers().pasted);
    recordUndoableCommand(kCmdRotate);
    nameEdit("Rotate");
    updateEditMenu();
}

void forgetBlockInEditState(Node* block) {
    EditBuffers& e = editBuffers();
    int kept = 0;
    for (int i = 0; i < e.pasted.curSize; ++i) {
        Node* p = static_cast<Node*>(e.pasted.items[i]);
        // Drops the block itself and everything inside it. This must run before the deletion,
        // while the entries can still be followed up to their parents.
        if (!isInSubtree(p, block)) e.pasted.items[kept++] = p;
    }
    for (int i = kept; i < e.pasted.curSize; ++i) e.pasted.items[i] = nullptr;
    e.pasted.curSize = kept;
    UndoState& u = undoState();
    // The undo state refers to a compound that is about to go, so it is reset as a whole.
    if (u.commandCompound && isInSubtree(u.commandCompound, block)) resetUndoState();
}

void deleteOneBlock(Node* block) {
    if (block) applyNew<DeleteOneBlock>(block);
}

bool DeleteOneBlock::apply() {
    if (!(block->kind == kKindCompound && (block->flags & kNodeExploded))) forgetBlockInEditState(block);
    hideBlockWindow(block);
    deleteBlock(block, true);
    repaintDiagram();
    updateEditMenu();
    return true;
}

void clearDiagram() { applyNew<ClearDiagram>(); }

bool ClearDiagram::apply() {
    // The undo state, the selection and the pasted list are dropped first because they can point
    // to blocks destroyed below.
    resetUndoState();
    deselectAll();
    freeListItems(&editBuffers().pasted);
    closeAllCompounds();
    hideCurrentLevel();
    // The root becomes the current level before the blocks go, so that the level does not refer to
    // a destroyed compound. Clipboard and undo buffer survive because their blocks are not
    // registered.
    setCurrentLevel(rootCompound());
    destroyAllRegisteredBlocks();
    clearLibraryMenu();
    repaintDiagram();
    // Set near the end so that nothing done while clearing leaves the diagram marked as modified.
    setDiagramModified(false);
    updateEditMenu();
    return true;
}

}  // namespace dvx
