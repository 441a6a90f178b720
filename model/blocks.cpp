// Block creation, registration in the global block table, deletion and
// destruction.
#include "model/blocks.h"

#include "model/util/on_unwind.h"
#include "model/edits/removal_edits.h"

#include <cstring>

#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/model_lists.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "model/util/messages.h"
#include "model/util/pool.h"
#include "model/variables.h"

namespace dvx {
namespace {

constexpr int kMaxPorts = 255;   // ports are numbered in 8 bits
constexpr const char* kTooManyBlocks = "Too many blocks: a diagram holds at most %d blocks";

// System blocks are exempt because registerBlock never puts them into the table.
bool tableIsFull() {
    const ModelState& s = modelState();
    return !s.creatingSystemBlocks && s.globalNodes.curSize >= kMaxBlocks;
}

std::uint8_t sigTypeForKind(int kind) {
    switch (kind) {
    case kKindLogic: case kKindComparison: case kKindPulseTrain:
    case kKindButton: case kKindCrossDetect:
        return kSigInteger;
    case kKindImport: case kKindExport: case kKindMap:
        return kSigDataFile;
    default:
        return kSigDouble;
    }
}

void makeCompoundRecord(Node* block) {
    auto* ext = static_cast<CompoundExt*>(GALLOC(sizeof(CompoundExt)));
    // On the block before its member list is allocated, so that an unwind
    // there releases it with the block.
    block->ext = ext;
    block->flags |= kNodeCompound;
    ext->members = static_cast<List*>(GALLOC(sizeof(List)));
}

void releaseExtension(Node* block) {
    if (const auto dropSideData = blockSideDataHooks().release) dropSideData(block);
    if (block->kind == kKindCompound) {
        if (const auto release = behaviorOf(block).extension.release) release(block);
        releaseCompoundRecord(block);
        block->ext = nullptr;
        return;
    }
    if (const auto release = behaviorOf(block).extension.release) release(block);
    if (block->ext) {
        GFREE(block->ext);
        block->ext = nullptr;
    }
}

void makeParameters(Node* block, const BlockType* entry) {
    const int n = entry->paramCount;
    if (n <= 0) return;
    // Holds two copies of the n values, one after the other, both starting at the defaults. With n
    // = 3 there are six doubles, and parameter 1 sits at indexes 1 and 4.
    block->params = static_cast<double*>(GALLOC(static_cast<std::uint32_t>(2 * n * sizeof(double))));
    for (int i = 0; i < n; ++i) {
        const double value = entry->paramDefs ? entry->paramDefs[i].defaultValue : 0.0;
        block->params[i] = value;
        block->params[n + i] = value;
    }
}

// Vector-to-scalar's last input and scalar-to-vector's last output carry the
// vector; a connector is never marked both ways.
void markBundleEnds(Node* block) {
    List* side = nullptr;
    if (block->kind == kKindVecToScalar) side = &block->inputs;
    if (block->kind == kKindScalarToVec) side = &block->outputs;
    // A block of another kind, or one made without connectors on that side, has nothing to mark.
    if (!side || side->curSize == 0) return;
    auto* last = static_cast<Wart* >(side->items[side->curSize - 1]);
    last->flags = static_cast<std::uint8_t>((last->flags & ~kWartScalar) | kWartVector);
}

// Removes no wires itself; destroyBlock has already called disconnectAll on the connector by then.
void freeConnector(Wart* w) {
    freeListItems(&w->targets);
    GFREE(w);
}

void removeFromSelection(Node* block) {
    // The flag mirrors membership in candidateGroup, so an unselected block costs no search.
    if (!(block->flags & kNodeSelected)) return;
    block->flags &= static_cast<std::uint8_t>(~kNodeSelected);
    removeFromBack(&candidateGroup(), block);
}

}  // namespace

// Defined in connectors.cpp.
Wart* makeConnector(Node* block, bool isInput);

// Relies on the vector kinds being numbered without a gap between these two constants.
bool isVectorBlockKind(int kind) { return kind >= kKindVConst && kind <= kKindTranspose; }

bool adaptsToWires(int kind) {
    return kind == kKindCompound || kind == kKindWirePositioner || isVariableKind(kind);
}

bool isVariableKind(int kind) { return kind == 50 || kind == kKindVariable; }

bool qualifiesAsOutputBlock(const Node* block) {
    // A placeholder of a missing add-on starts as a compound and keeps
    // that standing: it has nothing to run.
    return block->outputs.curSize == 0 && block->kind != kKindCompound &&
           block->kind != kKindComment && block->kind != kKindWireLabel &&
           block->kind != kKindUnavailable;
}

Node* createBlock(const BlockType* entry, int x, int y, int nInputs, int nOutputs) {
    DVX_ASSERT_TEXT(entry, "entry");
    if (!entry) return nullptr;
    DVX_ASSERT_TEXT(entry->kind <= 255, "entry->kind <= 255");
    DVX_ASSERT_TEXT(nInputs >= 0 && nInputs <= kMaxPorts && nOutputs >= 0 && nOutputs <= kMaxPorts,
                    "connector count");
    if (entry->kind > 255 || nInputs < 0 || nInputs > kMaxPorts || nOutputs < 0 || nOutputs > kMaxPorts)
        return nullptr;
    ModelState& s = modelState();
    if (s.registrationEnabled && tableIsFull()) {
        _WINMSG(kTooManyBlocks, kMaxBlocks);
        return nullptr;
    }

    auto* block = static_cast<Node*>(GALLOC(sizeof(Node)));
    // A block whose making is cut short by an unwind (memory ran out) is
    // given back whole: its connectors, parameters and records with it.
    OnUnwind giveBack([block] {
        if (block->id != 0) unregisterBlock(block);   // cut short while registering
        destroyBlock(block);
    });
    block->blockType = entry;
    block->kind = static_cast<std::uint8_t>(blockKindForType(entry));
    if (entry->kind == kKindAddonEntry) block->flags2 |= kNodeUserBlock;
    block->parent = s.currentCompound;
    block->rect = {x, y, x, y};
    block->sigType = sigTypeForKind(block->kind);

    if (block->kind == kKindCompound) makeCompoundRecord(block);
    if (block->kind == kKindImport || block->kind == kKindExport)
        setBlockName(block, deriveFileName(".dat").c_str());
    if (block->kind == kKindMap)
        setBlockName(block, deriveFileName(".map").c_str());
    makeParameters(block, entry);

    for (int i = 0; i < nInputs; ++i) makeConnector(block, true);
    for (int i = 0; i < nOutputs; ++i) makeConnector(block, false);
    markBundleEnds(block);

    block->out.type = block->sigType;
    if (needsSignalRecord(block)) makeSignalRecord(block);

    if (block->kind != kKindCompound) {
        if (const auto create = behaviorOf(block).extension.create) create(block);
    }

    sizeBlock(block);
    if (s.registrationEnabled) registerBlock(block);
    if (!s.creatingSystemBlocks) setDiagramModified(true);
    return block;
}

void makeUnavailablePlaceholder(Node* block) {
    // Must precede the change of kind: releaseExtension would otherwise miss the compound branch
    // and treat the record as a plain extension.
    if (block->kind == kKindCompound) releaseExtension(block);
    block->kind = kKindUnavailable;
}

int blockKindForType(const BlockType* entry) {
    if (entry->kind == kKindAddonEntry) return kKindUserFunction;
    if (entry->kind == kKindStripChart) return kKindPlot;
    return entry->kind;
}

Node* createBlockOfType(const BlockType* entry, int x, int y) {
    DVX_ASSERT_TEXT(entry, "entry");
    if (!entry) return nullptr;
    return createBlock(entry, x, y, entry->inputCount, entry->outputCount);
}

bool registerBlock(Node* block) {
    ModelState& s = modelState();
    // Reported as success although the block gets no id. An id of 0 tells deleteBlock that there
    // is nothing to unregister.
    if (s.creatingSystemBlocks) return true;
    if (tableIsFull()) {
        _WINMSG(kTooManyBlocks, kMaxBlocks);
        return false;
    }
    _ADDLISTMEMBER(&s.globalNodes, block);
    // Taken after the append, so the third block gets id 3 and sits at index 2.
    block->id = s.globalNodes.curSize;
    if (s.levelMembershipEnabled && s.currentMembers) {
        _ADDLISTMEMBER(s.currentMembers, block);
        block->flags |= kNodeMember;
    }
    if (qualifiesAsOutputBlock(block)) _ADDLISTMEMBER(&s.outputBlocks, block);
    updateStatusField(kStatusBlocks);
    return true;
}

void unregisterBlock(Node* block) {
    ModelState& s = modelState();
    List& g = s.globalNodes;
    removeFromBack(&s.outputBlocks, block);

    int index = block->id - 1;
    Node* n2 = (index >= 0 && index < g.curSize) ? static_cast<Node*>(g.items[index]) : nullptr;
    if (n2 != block) {
        _DEBMSG("RmGlbNd: id=%d n=%lx n2=%lx", block->id,
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(block)),
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(n2)));
        DVX_ASSERT_TEXT(n2 == block, "n2 == n");
        index = findFromBack(&g, block);
    }
    if (index >= 0) {
        removeListAt(&g, index);
        for (int i = index; i < g.curSize; ++i)
            static_cast<Node*>(g.items[i])->id = i + 1;
    }
    block->id = 0;
    if (s.currentMembers) removeFromBack(s.currentMembers, block);
    updateStatusField(kStatusBlocks);
}

bool isRegisteredBlock(const Node* block) {
    const List& g = modelState().globalNodes;
    // The pointer is compared as well, because an id within range may belong to a different block.
    return block && block->id >= 1 && block->id <= g.curSize && g.items[block->id - 1] == block;
}

Node* blockById(int id) {
    return static_cast<Node*>(listElement(&modelState().globalNodes, id - 1));
}

bool deleteBlock(Node* block, bool byUser) {
    if (!block) return false;
    if (byUser) {
        if ((block->flags & kNodeExploded) && block->kind == kKindCompound) {
            _WINMSG("Cannot delete exploded block");
            return false;
        }
        if (List* members = compoundMembers(block)) {
            // Each member leaves the list before it is deleted, so the walk
            // never sees a freed member.
            while (members->curSize > 0) {
                auto* member = static_cast<Node*>(_REMOVELASTMEMBER(members));
                deleteBlock(member, true);
            }
        }
    }
    // A detached block goes straight to destruction. Any other must leave the selection and the
    // table while its memory is still valid, or those lists would keep a pointer to a freed block.
    if (!(block->flags2 & kNodeDetached)) {
        removeFromSelection(block);
        if (block->id != 0) unregisterBlock(block);
        setDiagramModified(true);
    }
    destroyBlock(block);
    return true;
}

bool deleteBlockFromWindow(Node* block) { return applyNew<DeleteBlockFromWindow>(block); }

bool DeleteBlockFromWindow::apply() {
    if (!block) {
        _WINMSG("Not a node!");
        return false;
    }
    if (block->kind == kKindCompound && (block->flags & kNodeExploded)) {
        _WINMSG("Can't destroy exploded nodes");
        return false;
    }
    return deleteBlock(block, true);
}

void destroyBlock(Node* block) {
    if (!block) return;
    // Goes first so that a release hook still finds the parameters, connectors and wires in place.
    releaseExtension(block);
    if (block->params) {
        GFREE(block->params);
        block->params = nullptr;
    }
    detachSystemVariableFeed(block);
    // Every wire goes first, while all connectors still exist (removing a
    // wire may look at the other connectors of the block); then they are
    // freed.
    disconnectAll(block->control);
    for (List* side : {&block->inputs, &block->outputs})
        for (int i = 0; i < side->curSize; ++i) disconnectAll(static_cast<Wart*>(side->items[i]));
    if (block->control) {
        freeConnector(block->control);
        block->control = nullptr;
    }
    for (List* side : {&block->inputs, &block->outputs}) {
        for (int i = 0; i < side->curSize; ++i) freeConnector(static_cast<Wart*>(side->items[i]));
        // The list's own storage goes only after the connectors it points to have been freed.
        freeListItems(side);
    }
    releaseSignalRecord(block);
    freeListItems(&block->inSignals);
    if (block->name) GFREE(block->name);
    GFREE(block);
}

void destroyAllRegisteredBlocks() {
    ModelState& s = modelState();
    List& g = s.globalNodes;
    // Member lists and outputBlocks are emptied first, so removing a block
    // never looks into a compound that is already gone.
    for (int i = 0; i < g.curSize; ++i)
        if (List* members = compoundMembers(static_cast<Node*>(g.items[i]))) freeListItems(members);
    if (List* rootMembers = compoundMembers(s.rootCompound)) freeListItems(rootMembers);
    freeListItems(&s.outputBlocks);
    // Ends because unregisterBlock shortens the table on each turn. The last block has no
    // followers, so no ids are rewritten. Calling destroyBlock directly bypasses deleteBlock's
    // refusal of exploded compounds and its walk through members.
    while (g.curSize > 0) {
        auto* block = static_cast<Node*>(g.items[g.curSize - 1]);
        removeFromSelection(block);
        unregisterBlock(block);
        destroyBlock(block);
    }
}

// The old name is freed before the new text is read, so the text must not point into the block's
// current name.
void setBlockName(Node* block, const char* text) {
    if (block->name) {
        GFREE(block->name);
        block->name = nullptr;
    }
    if (!text || !*text) return;
    const std::size_t length = std::strlen(text);
    // One byte more than is copied: abc takes four bytes, and the fourth, the terminator, comes
    // from the zeroed memory.
    block->name = static_cast<char*>(GALLOC(static_cast<std::uint32_t>(length + 1)));
    std::memcpy(block->name, text, length);
}

void highlightWithCompounds(Node* block) {
    const Node* root = modelState().rootCompound;
    // Stops at a null parent as well as at the root, so a chain that does not reach the root also
    // ends. Called with the root itself, it does nothing.
    for (Node* b = block; b && b != root; b = b->parent) {
        b->flags |= kNodeHighlighted;
        host().invalidateBlock(b);
    }
}

}  // namespace dvx
