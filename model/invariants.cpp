// Whole-model consistency check (tests and debugging).
#include "model/invariants.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/node.h"
#include "model/signal_record.h"

namespace dvx {
namespace {

// Walks the model from the block table outwards and returns the text of the first broken rule,
// changing nothing on the way. checkModelInvariants tests the switches and the table first,
// because the later passes dereference the blocks listed there. It then builds a set of registered
// blocks and a map from each member to the compound holding it, which the later passes look up.
// For each registered block, checkConnectors passes a whole side before checkWires follows its
// wires, since checkWires dereferences the connectors without a null test of its own.
std::string fault(const char* fmt, const Node* block, int number = 0) {
    char text[256];
    // Name and number are passed to every format; one without %d simply leaves the number unused.
    // Longer text is cut to 255 characters.
    std::snprintf(text, sizeof text, fmt, block ? nameWithId(block).c_str() : "?", number);
    return text;
}

bool lists(const List& list, const void* member) {
    // Compares addresses, not contents, and gives false for an empty list.
    for (int i = 0; i < list.curSize; ++i)
        if (list.items[i] == member) return true;
    return false;
}

// A system-variable feed: the variable's input is among the output's
// targets without a source of its own, and the variable's record names the
// output.
bool isSystemFeed(const Wart* output, const Wart* input) {
    const SignalRecord* record = signalRecord(input->owner);
    // The record's source must be this very output, so a variable's input left behind among the
    // targets of some other output is still reported.
    return !input->source && isVariableKind(input->owner->kind) && record && record->source == output;
}

std::string checkConnectors(const Node* block, const List& side, bool inputs) {
    for (int i = 0; i < side.curSize; ++i) {
        const auto* w = static_cast<const Wart*>(side.items[i]);
        if (!w) return fault("%s: null connector %d", block, i + 1);
        if (w->owner != block) return fault("%s: connector %d owned by another block", block, i + 1);
        // Ports count from 1 in list order: the connector at index 2 must carry port 3.
        if (w->port != i + 1) return fault("%s: connector %d numbered wrongly", block, i + 1);
        if (((w->flags & kWartIsInput) != 0) != inputs)
            return fault("%s: connector %d on the wrong side", block, i + 1);
    }
    return "";
}

std::string checkWires(const Node* block, const Wart* w) {
    // A wire is stored at both ends, so each end is tested against the other. An unconnected
    // connector has neither source nor targets and passes.
    if (w->source && !lists(w->source->targets, w))
        return fault("%s: input %d not among its source's targets", block, w->port);
    for (int t = 0; t < w->targets.curSize; ++t) {
        const auto* target = static_cast<const Wart*>(w->targets.items[t]);
        if (!target) return fault("%s: null target on connector %d", block, w->port);
        // The system feed is asked about only when the back link is missing, as it is the one case
        // where a target may lack it.
        if (target->source != w && !isSystemFeed(w, target))
            return fault("%s: a target of connector %d does not point back", block, w->port);
    }
    return "";
}

}  // namespace

std::string checkModelInvariants() {
    const ModelState& s = modelState();
    const List& g = s.globalNodes;
    // Between edits both switches are on: left off, every new block would
    // stay out of globalNodes or out of its level.
    if (!s.registrationEnabled) return fault("%s: block registration is left switched off", nullptr);
    if (!s.levelMembershipEnabled) return fault("%s: level membership is left switched off", nullptr);
    // Hashed sets: the check runs after every load of the fuzzer and after
    // every edit of the tests, on diagrams of thousands of blocks.
    std::unordered_set<const Node*> registered;
    registered.reserve(static_cast<std::size_t>(g.curSize));
    for (int i = 0; i < g.curSize; ++i) {
        const auto* block = static_cast<const Node*>(g.items[i]);
        // There is no block to name here, so the message shows "?" and the slot number, counted
        // from 1.
        if (!block) return fault("%s: null slot %d in globalNodes", nullptr, i + 1);
        // The block in slot 0 must have id 1, the one in slot 4 id 5. Removing a block without
        // renumbering those behind it fails here.
        if (block->id != i + 1) return fault("%s: id differs from position %d", block, i + 1);
        // The insert also fills the set that the membership and outputBlocks passes query below.
        if (!registered.insert(block).second) return fault("%s: twice in globalNodes", block);
        if (block->flags2 & kNodeDetached) return fault("%s: registered block marked detached", block);
    }
    // Slots between curSize and maxSize must be null, so no pointer to a removed block lingers
    // there. The items pointer is tested first because a list may have no array.
    for (int i = g.curSize; i < g.maxSize; ++i)
        if (g.items && g.items[i]) return fault("%s: slot %d beyond curSize not cleared", nullptr, i + 1);

    // Member lists: no block in two lists, and a member's parent holds it.
    std::unordered_map<const Node*, const Node*> holder;
    std::vector<const Node*> compounds;
    for (int i = 0; i < g.curSize; ++i) compounds.push_back(static_cast<const Node*>(g.items[i]));
    // The root is not in globalNodes but holds the top-level blocks, so it is added by hand;
    // otherwise they would have no holder.
    compounds.push_back(s.rootCompound);
    for (const Node* compound : compounds) {
        const List* members = compoundMembers(compound);
        if (!members) continue;
        for (int i = 0; i < members->curSize; ++i) {
            const auto* member = static_cast<const Node*>(members->items[i]);
            // emplace keeps the first entry and reports false for a member already seen, which
            // catches a block in two compounds and one listed twice in the same compound.
            if (!holder.emplace(member, compound).second)
                return fault("%s: in two member lists", member);
            if (member->parent != compound) return fault("%s: parent is not the compound holding it", member);
            if (!registered.count(member)) return fault("%s: member that is not registered", member);
        }
    }

    std::unordered_set<const Node*> outputBlocks;
    for (int i = 0; i < s.outputBlocks.curSize; ++i)
        outputBlocks.insert(static_cast<const Node*>(s.outputBlocks.items[i]));
    std::unordered_map<const SignalRecord*, int> sharers;
    for (const Node* block : compounds) {
        // The root served above only as a holder. It is not registered, and the checks from here
        // on concern registered blocks.
        if (block == s.rootCompound) continue;
        // The reverse of the member list pass: that one starts from the lists, this one from the
        // block's own flag. A block without a parent, or whose parent has no member list, is let
        // through.
        if (block->flags & kNodeMember && !holder.count(block) && block->parent &&
            compoundMembers(block->parent))
            return fault("%s: marked member but in no member list", block);
        for (const List* side : {&block->inputs, &block->outputs}) {
            const std::string problem = checkConnectors(block, *side, side == &block->inputs);
            if (!problem.empty()) return problem;
            for (int i = 0; i < side->curSize; ++i) {
                const std::string wires = checkWires(block, static_cast<const Wart*>(side->items[i]));
                if (!wires.empty()) return wires;
            }
        }
        // The control connector is optional and stands outside both lists, so its owner and its
        // port, which must be 0, are tested separately.
        if (block->control) {
            if (block->control->owner != block || block->control->port != 0)
                return fault("%s: control connector malformed", block);
            const std::string wires = checkWires(block, block->control);
            if (!wires.empty()) return wires;
        }
        const bool listed = outputBlocks.count(block) != 0;
        // Comparing the two answers catches both directions: a listed block that does not qualify
        // and a qualifying one that is not listed.
        if (listed != qualifiesAsOutputBlock(block))
            return fault(listed ? "%s: in outputBlocks but has outputs" : "%s: missing from outputBlocks", block);
        // Counts the registered blocks that use each record; three variables sharing one record
        // give 3.
        if (const SignalRecord* record = signalRecord(block)) ++sharers[record];
    }
    // The loop above visited registered blocks only, so a list entry pointing to any other block
    // shows up only here.
    for (int i = 0; i < s.outputBlocks.curSize; ++i)
        if (!registered.count(static_cast<const Node*>(s.outputBlocks.items[i])))
            return fault("%s: unregistered block in outputBlocks", static_cast<const Node*>(s.outputBlocks.items[i]));
    // Only a count that is too low is a fault: with three sharers, a refCount of 2 is reported
    // while 4 passes.
    for (const auto& [record, count] : sharers)
        if (record->refCount < count) return fault("%s: signal record count %d below its sharers", nullptr, record->refCount);
    return "";
}

}  // namespace dvx
