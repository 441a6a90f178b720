// Undo (200) and its redo, one level deep.
#include "model/undo.h"

#include "model/clipboard.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/run_guard.h"
#include "model/selection.h"
#include "model/util/list.h"

namespace dvx {

UndoState& undoState() {
    static UndoState state;
    return state;
}

void recordUndoableCommand(int command) {
    UndoState& u = undoState();
    u.lastCommand = command;
    u.commandCompound = currentCompound();
    u.undone = false;
}

void resetUndoState() { undoState() = UndoState{}; }

const char* editCommandName(int command) {
    switch (command) {
    case kCmdUndo: return "Undo";
    case kCmdCut: return "Cut";
    case kCmdCopy: return "Copy";
    case kCmdPaste: return "Paste";
    case kCmdClear: return "Clear";
    case kCmdRotate: return "Rotate";
    case kCmdCreateCompound: return "Create Compound";
    case kCmdDissolveCompound: return "Dissolve Compound";
    default: return "";
    }
}

namespace {

// True while `block` is a registered block of the diagram.
bool inDiagram(const Node* block) {
    return block->id > 0 && block->id <= globalNodes().curSize && globalNodes().items[block->id - 1] == block;
}

// The blocks a Cut or Clear is bringing back, held while they go back into
// the diagram. When the operation ends early (memory exhausted unwinds
// through it), the blocks that did not reach the diagram go back to the
// buffer they came from, detached as they were there, so that the buffer
// still owns them and a later Undo brings them back.
class BlocksComingBack {
public:
    explicit BlocksComingBack(List& buffer) : buffer_(buffer) { moveBlockList(blocks_, buffer_); }
    ~BlocksComingBack() {
        if (!done_) giveBackTheRest();
        freeListItems(&blocks_);
    }
    BlocksComingBack(const BlocksComingBack&) = delete;
    BlocksComingBack& operator=(const BlocksComingBack&) = delete;

    List& blocks() { return blocks_; }
    void done() { done_ = true; }

private:
    // Moves no memory: the rest is packed at the front of the list, which
    // then becomes the buffer's again.
    void giveBackTheRest() {
        int kept = 0;
        for (int i = 0; i < blocks_.curSize; ++i) {
            Node* block = static_cast<Node*>(blocks_.items[i]);
            if (inDiagram(block)) continue;
            block->flags2 |= kNodeDetached;
            blocks_.items[kept++] = block;
        }
        for (int i = kept; i < blocks_.curSize; ++i) blocks_.items[i] = nullptr;
        blocks_.curSize = kept;
        if (buffer_.curSize == 0) moveBlockList(buffer_, blocks_);
    }

    List& buffer_;
    List blocks_{};
    bool done_ = false;
};

// Cut blocks or cleared blocks come back: they are taken out of `buffer`
// (which owns them no longer), registered again in the command's compound,
// selected when that compound is the level shown, and remembered as the
// pasted list for a redo.
void bringBack(List& buffer, Node* compound) {
    EditBuffers& e = editBuffers();
    deselectAll();
    BlocksComingBack coming(buffer);
    List& restored = coming.blocks();
    if (!compoundStillExists(compound)) compound = currentCompound();
    reattachBlocks(restored, compound);
    coming.done();
    if (compound == currentCompound()) selectList(restored);
    copyBlockList(e.pasted, restored);
}

// Cut or Clear of the blocks of the pasted list again, in the compound the
// command was done in.
void removeAgain(bool cut, Node* compound) {
    EditBuffers& e = editBuffers();
    keepMembersOf(e.pasted, compound);
    // The blocks may hold the level shown (the user opened them after the
    // command): go up to a level that stays before they are removed.
    // Going up deselects, so this comes before the selection is made.
    leaveLevelsInside(e.pasted);
    if (!listsEqual(&candidateGroup(), &e.pasted)) selectList(e.pasted);
    if (candidateGroup().curSize == 0) return;
    ModelState& s = modelState();
    Node* savedCompound = s.currentCompound;
    List* savedMembers = s.currentMembers;
    setCurrentLevel(compound);
    removeSelection(cut);
    s.currentCompound = savedCompound;
    s.currentMembers = savedMembers;
    undoState().commandCompound = compound;
}

void undo() {
    UndoState& u = undoState();
    EditBuffers& e = editBuffers();
    Node* compound = u.commandCompound;
    switch (u.lastCommand) {
    case kCmdCut: {
        // The clipboard holds the cut blocks; the previous clipboard returns
        // once they are back (until then a failure leaves both buffers as
        // they were, so that nothing is lost).
        bringBack(e.clipboard, compound);
        moveBlockList(e.clipboard, e.undoBuffer);
        break;
    }
    case kCmdCopy:
        swapBlockLists(e.clipboard, e.undoBuffer);
        break;
    case kCmdPaste:
        deselectAll();
        if (!compoundStillExists(compound)) {
            resetUndoState();
            return;
        }
        keepMembersOf(e.pasted, compound);
        if (e.pasted.curSize) {
            removeAgain(false, compound);
        }
        u.lastCommand = kCmdPaste;
        u.commandCompound = compound;
        break;
    case kCmdClear:
        bringBack(e.undoBuffer, compound);
        break;
    case kCmdRotate:
        rotateSelectedBlocks();
        break;
    default:
        return;
    }
    u.undone = true;
}

void redo() {
    UndoState& u = undoState();
    EditBuffers& e = editBuffers();
    Node* compound = u.commandCompound;
    switch (u.lastCommand) {
    case kCmdCut:
    case kCmdClear:
        if (!compoundStillExists(compound)) {
            resetUndoState();
            return;
        }
        removeAgain(u.lastCommand == kCmdCut, compound);
        break;
    case kCmdCopy:
        swapBlockLists(e.clipboard, e.undoBuffer);
        break;
    case kCmdPaste: {
        BlocksComingBack coming(e.undoBuffer);
        if (!compoundStillExists(compound)) compound = currentCompound();
        reattachBlocks(coming.blocks(), compound);
        coming.done();
        copyBlockList(e.pasted, coming.blocks());
        break;
    }
    case kCmdRotate:
        rotateSelectedBlocks();
        break;
    default:
        return;
    }
    u.undone = false;
}

}  // namespace

void undoLastCommand() {
    UndoState& u = undoState();
    if (u.lastCommand == 0 || refuseWhileRunning()) return;
    if (u.undone) {
        redo();
    } else {
        undo();
    }
    updateEditMenu();
}

}  // namespace dvx
