// Signal resolution through compound connectors, wire positioners,
// variables and vector bundles.
#include "model/vectors.h"

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/model_state.h"
#include "model/signal_record.h"
#include "model/util/messages.h"
#include "model/variables.h"
#include "model/wart_lookup.h"

namespace dvx {
namespace {

// Counts one nesting level of vector resolution for as long as it lives, so
// the count is right also when a debug message unwinds.
struct DepthStep {
    DepthStep() { ++modelState().vectorDepth; }
    ~DepthStep() { --modelState().vectorDepth; }
    DepthStep(const DepthStep&) = delete;
    DepthStep& operator=(const DepthStep&) = delete;
};

// Indirect input resolution walks at most this many connectors: a wiring
// loop through wire positioners or variables resolves to nothing instead of
// running forever.
constexpr int kMaxIndirectSteps = 100000;
constexpr int kMaxPlainDepth = 10000;

struct IndirectWalk {
    int steps = 0;
    int nesting = 0;
};

IndirectWalk& indirectWalk() {
    static IndirectWalk walk;
    return walk;
}

struct NestingStep {
    NestingStep() {
        if (indirectWalk().nesting++ == 0) indirectWalk().steps = 0;
    }
    ~NestingStep() { --indirectWalk().nesting; }
    NestingStep(const NestingStep&) = delete;
    NestingStep& operator=(const NestingStep&) = delete;
};

bool tooManySteps() { return ++indirectWalk().steps > kMaxIndirectSteps; }

Wart* inputSource(const Node* block, int port) {
    const Wart* in = getWart(block, port, CON_INPUT);
    return in ? in->source : nullptr;
}

Wart* resolveVector(Wart* w, int k, bool outermost);

Wart* resolveBundle(Node* bundle, int k) {
    const int count = bundle->inputs.curSize;
    const bool shown = bundle->flags & kNodeHighlighted;
    if (k < 1 || k > count) {
        if (!shown) _WINMSG("Attempt to access element %d of %d long vector", k, count);
    } else if (modelState().vectorDepth > kMaxVectorDepth) {
        if (!shown) _DEBMSG("Vector connect loop on input %d", k);
    } else {
        return resolveVector(inputSource(bundle, k), k, false);
    }
    highlightWithCompounds(bundle);
    return nullptr;
}

Wart* resolveVector(Wart* w, int k, bool outermost) {
    DepthStep step;
    // A loop through wire positioners or variables (no bundle in it) ends
    // here instead of exhausting the stack.
    if (!w || modelState().vectorDepth > kMaxPlainDepth) return nullptr;
    // An input carries nothing of its own: resolve what feeds it.
    if (outermost && (w->flags & kWartIsInput) && !(w->flags & kWartPassThrough))
        return resolveVector(w->source, k, false);
    if (w->flags & kWartPassThrough) return resolveVector(w->source, k, false);
    Node* owner = w->owner;
    switch (owner->kind) {
    case kKindWirePositioner:
        return resolveVector(inputSource(owner, 1), k, false);
    case kKindVecToScalar:
        return resolveVector(inputSource(owner, 1), w->port, false);
    case kKindScalarToVec:
        return resolveBundle(owner, k);
    default:
        break;
    }
    if (isVariableKind(owner->kind)) {
        SignalRecord* record = signalRecord(owner);
        if (!record || !record->source) {
            reportUnassignedVariable(owner);
            return nullptr;
        }
        return resolveVector(record->source, k, false);
    }
    if (outermost && w->source)
        if (Wart* found = resolveVector(w->source, k, false)) return found;
    return w;
}

}  // namespace

Wart* getVecConnect(Wart* w, int k) { return resolveVector(w, k, true); }

Wart* getIndirectInputWart(Node* block, int port) {
    if (!block || port < 0 || port > block->inputs.curSize) return nullptr;
    NestingStep nesting;
    Wart* c = nullptr;
    if (isVariableKind(block->kind)) {
        SignalRecord* record = signalRecord(block);
        c = record ? record->source : nullptr;
    } else if (block->kind == kKindVecToScalar) {
        c = getVecConnect(outputWart(block, port), port);
    } else {
        c = inputSource(block, port);
    }
    while (c) {
        if (tooManySteps()) return nullptr;
        if (c->flags & kWartPassThrough) {
            c = c->source;
            continue;
        }
        Node* owner = c->owner;
        if (owner->kind == kKindWirePositioner) {
            // The positioner's output carries its input.
            c = inputSource(owner, 1);
            continue;
        }
        if (isVariableKind(owner->kind)) {
            if (!followVariables()) break;
            SignalRecord* record = signalRecord(owner);
            if (!record || !record->source) {
                reportUnassignedVariable(owner);
                return nullptr;
            }
            c = wartConnect(record->source);
            continue;
        }
        if (owner->kind == kKindVecToScalar) {
            c = getVecConnect(c, 1);
            continue;
        }
        break;
    }
    return c;
}

Node* getIndirectInputNode(Node* block, int port) {
    Wart* c = getIndirectInputWart(block, port);
    return c ? c->owner : nullptr;
}

SigElem* getOutSigAddress(Node* block, int port) {
    return outSigAddrFromWart(getIndirectInputWart(block, port));
}

}  // namespace dvx
