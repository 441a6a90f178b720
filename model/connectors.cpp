// Connector tabs of a block: making them with their labels and marks,
// adding and removing them, the control connector and the is-input rule.
#include <cstring>

#include "model/util/on_unwind.h"

#include "model/blocks.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/model_lists.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "model/util/list.h"
#include "model/util/pool.h"
#include "model/variables.h"

namespace dvx {
namespace {

// The character drawn on input tab `port` of a new connector: the type's
// rule, or none.
std::uint8_t inputLabel(const Node* block, int port) {
    const ConnectorRules& rules = behaviorOf(block).connectors;
    return rules.inputLabel ? rules.inputLabel(port) : 0;
}

// Vector connectors on vector blocks, none on blocks that adapt to their
// wires, scalar everywhere else.
std::uint8_t initialMarks(const Node* block) {
    // The vector test comes first, so it decides for a kind that would pass both tests.
    if (isVectorBlockKind(block->kind)) return kWartVector;
    if (adaptsToWires(block->kind)) return 0;
    return kWartScalar;
}

// The wires go first, while w is still valid: connectors at their far ends point to w through
// source or targets and would be left dangling.
void freeConnector(Wart* w) {
    disconnectAll(w);
    freeListItems(&w->targets);
    GFREE(w);
}

// After the output count changed: keep outputBlocks in step.
void updateOutputBlockMembership(Node* block) {
    if (!isRegisteredBlock(block)) return;
    List& list = modelState().outputBlocks;
    const bool listed = findFromBack(&list, block) >= 0;
    // Adding only when not yet listed keeps the block from appearing twice.
    if (qualifiesAsOutputBlock(block) && !listed) _ADDLISTMEMBER(&list, block);
    if (!qualifiesAsOutputBlock(block) && listed) removeFromBack(&list, block);
}

}  // namespace

// The connector as made during creation (no record or list updates).
Wart* makeConnector(Node* block, bool isInput) {
    List& side = isInput ? block->inputs : block->outputs;
    auto* w = static_cast<Wart*>(GALLOC(sizeof(Wart)));
    w->owner = block;
    w->flags = isInput ? kWartIsInput : 0;
    if (block->flags & kNodeRotated) w->flags |= kWartFlipped;
    w->port = static_cast<std::uint8_t>(side.curSize + 1);
    if (isInput) w->label = inputLabel(block, w->port);
    if (block->kind == kKindPlot || block->kind == kKindMeter) w->flags |= kWartPortColour;
    if (block->kind == kKindCompound) w->flags |= kWartPassThrough;
    w->flags |= initialMarks(block);
    // Not yet on the block's list: an unwind while the list grows frees it
    // here, since destroying the block would not find it.
    OnUnwind giveBack([w] { GFREE(w); });
    _ADDLISTMEMBER(&side, w);
    return w;
}

Wart* addConnector(Node* block, bool isInput) {
    List& side = isInput ? block->inputs : block->outputs;
    // Ports are stored in 8 bits, so a 256th connector would wrap to port 0.
    if (side.curSize >= 255) return nullptr;
    Wart* w = makeConnector(block, isInput);
    if (!isInput) updateOutputBlockMembership(block);
    rebuildSignalRecord(block);
    setDiagramModified(true);
    return w;
}

void removeLastConnector(Node* block, bool isInput) {
    List& side = isInput ? block->inputs : block->outputs;
    if (side.curSize == 0) return;
    // Runs while input 1 still exists, because the next step frees it.
    if (isInput && side.curSize == 1) detachSystemVariableFeed(block);
    // Taking the last tab keeps the remaining ports numbered from 1 without gaps. It is already
    // off the side list when its wires are cut, so the mark checks in disconnectInput see the
    // block without it.
    freeConnector(static_cast<Wart*>(_REMOVELASTMEMBER(&side)));
    if (!isInput) updateOutputBlockMembership(block);
    rebuildSignalRecord(block);
    setDiagramModified(true);
}

// The control connector lives in block->control and not in inputs, so it does not count toward the
// input ports. A second call returns the existing one and changes nothing.
Wart* addControlConnector(Node* block) {
    if (block->control) return block->control;
    auto* w = static_cast<Wart*>(GALLOC(sizeof(Wart)));
    w->owner = block;
    w->flags = kWartIsInput | kWartIsControl;
    if (block->flags & kNodeRotated) w->flags |= kWartFlipped;
    if (block->kind == kKindCompound) w->flags |= kWartPassThrough;
    // Unlike initialMarks there is no vector case here: a control connector starts scalar, or
    // unmarked on a block that adapts to its wires.
    if (!adaptsToWires(block->kind)) w->flags |= kWartScalar;
    block->control = w;
    setDiagramModified(true);
    return w;
}

void removeControlConnector(Node* block) {
    if (!block->control) return;
    freeConnector(block->control);
    block->control = nullptr;
    setDiagramModified(true);
}

// While a compound is exploded its connectors are seen from the inside: one flagged kWartIsInput
// reports false, so connectWarts can use it as the output that feeds a member. Without an owner
// the flag counts as it stands.
bool isInputWart(const Wart* w) {
    const bool input = (w->flags & kWartIsInput) != 0;
    const bool inverted = w->owner && (w->owner->flags & kNodeExploded);
    return inverted ? !input : input;
}

}  // namespace dvx
