// Variables tied together by name, and the system variables.
#include "model/variables.h"

#include <cstring>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/model_lists.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/signal_record.h"
#include "model/util/list.h"
#include "model/util/messages.h"
#include "model/wart_lookup.h"

namespace dvx {
namespace {

bool sameName(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

bool isLocalName(const Node* v) {
    return v->kind == kKindVariable && v->name && v->name[0] == ':';
}

// Where a variable of this name looks for the rest of its group.
List* candidatesFor(const Node* v) {
    if (!isLocalName(v)) return &modelState().globalNodes;
    if (List* members = compoundMembers(v->parent)) return members;
    return modelState().currentMembers;
}

void reportSecondWriter(Node* v) {
    disconnectInput(inputWart(v, 1));
    _WINMSG("Variable %s already has input connection", caption(v).c_str());
    highlightWithCompounds(v);
}

// A variable named like a system variable reads it without a wire: its
// input is listed among the system variable's targets, but its own source
// stays empty so that no wire is drawn.
void feedFromSystemVariable(Node* v, Node* system) {
    Wart* in1 = inputWart(v, 1);
    if (in1 && in1->source) reportSecondWriter(v);
    makeSignalRecord(v);
    Wart* out1 = outputWart(system, 1);
    if (!in1 || !out1) return;
    linkWire(out1, in1);
    in1->source = nullptr;
}

// Before `v` leaves a shared record, a record fed through v's own wire must
// forget that source: v takes its wire with it.
void leaveGroup(Node* v) {
    SignalRecord* record = signalRecord(v);
    Wart* in1 = inputWart(v, 1);
    if (record && record->refCount > 1 && in1 && in1->source && record->source == in1->source)
        record->source = nullptr;
}

}  // namespace

int systemVariableIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kSystemVariableCount; ++i)
        if (std::strcmp(name, kSystemVariableNames[i]) == 0) return i;
    return -1;
}

Node* systemVariable(int index) {
    if (index < 0 || index >= kSystemVariableCount) return nullptr;
    return modelState().systemVariables[index];
}

Node* systemVariableNamed(const char* name) { return systemVariable(systemVariableIndex(name)); }

Node* zeroConstBlock() { return modelState().zeroConst; }

void detachSystemVariableFeed(Node* v) {
    if (!v || !isVariableKind(v->kind)) return;
    Wart* in1 = inputWart(v, 1);
    SignalRecord* record = signalRecord(v);
    if (!in1 || in1->source || !record || !record->source) return;
    if (removeFromBack(&record->source->targets, in1) >= 0) record->source = nullptr;
}

void linkVariableByName(Node* v) {
    if (!v || !isVariableKind(v->kind)) return;
    detachSystemVariableFeed(v);
    if (!v->name || !v->name[0]) return;
    if (Node* system = systemVariableNamed(v->name)) {
        leaveGroup(v);
        feedFromSystemVariable(v, system);
        return;
    }
    if (!signalRecord(v)) makeSignalRecord(v);
    Wart* in1 = inputWart(v, 1);
    List* candidates = candidatesFor(v);
    if (!candidates) return;
    for (int i = 0; i < candidates->curSize; ++i) {
        auto* other = static_cast<Node*>(candidates->items[i]);
        if (other == v || other->kind != v->kind || !sameName(other->name, v->name)) continue;
        SignalRecord* record = signalRecord(other);
        if (!record) continue;
        if (record == signalRecord(v)) return;
        const bool vWrites = in1 && in1->source;
        if (!record->source) {
            record->source = vWrites ? in1->source : nullptr;
        } else if (vWrites) {
            if (modelState().collectVariableConflicts) {
                _ADDLISTMEMBER(&modelState().setAsideVariables, v);
                return;
            }
            reportSecondWriter(v);
        }
        leaveGroup(v);
        shareSignalRecord(v, record);
        return;
    }
    // First of its group: a record still shared with variables of another
    // name (v was renamed) is left for a fresh one.
    if (signalRecord(v)->refCount > 1) {
        leaveGroup(v);
        makeSignalRecord(v);
    }
}

void beginCollectingVariableConflicts() {
    ModelState& s = modelState();
    freeListItems(&s.setAsideVariables);
    s.collectVariableConflicts = true;
}

void endCollectingVariableConflicts() {
    ModelState& s = modelState();
    s.collectVariableConflicts = false;
    freeListItems(&s.setAsideVariables);
}

void setFollowVariables(bool on) { modelState().followVariables = on; }
bool followVariables() { return modelState().followVariables; }

void reportUnassignedVariable(Node* v) {
    if (!v || (v->flags & kNodeHighlighted)) return;
    highlightWithCompounds(v);
    const Node* parent = v->parent;
    const bool topLevel = !parent || parent == modelState().rootCompound;
    const char* where = topLevel ? "top level"
                                 : (parent->name && parent->name[0] ? parent->name : nodeName(parent));
    _WINMSG("Variable %s is unassigned (in %s)", v->name ? v->name : "", where);
}

}  // namespace dvx
