#include "engine/finite_values.h"

#include <cmath>
#include <cstdio>

#include "engine/read_input.h"
#include "model/names.h"
#include "model/signal_record.h"

namespace dvx {

namespace {

// A value of `block`'s outputs that is not finite, or false.
bool nonFiniteOutput(const Node* block, double& value) {
    if (const SignalRecord* r = signalRecord(block)) {
        for (int k = 0; k < r->elemCount; ++k) {
            const double v = sigValue(&r->elems[k]);
            if (!std::isfinite(v)) {
                value = v;
                return true;
            }
        }
        return false;
    }
    const double v = sigValue(&block->out);
    if (std::isfinite(v)) return false;
    value = v;
    return true;
}

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

// The block where a value first stopped being finite: the first in
// execution order whose output is not finite (its inputs, coming from
// earlier blocks, still were), else a block keeping a state of its own.
Node* originOf(const ExecutionLists& l, bool fromStates, double& value) {
    const List* lists[] = {&l.executionList, &l.unitDelays, &l.timeDelays, &l.linearBlocks, &l.stateBlocks};
    if (fromStates) {
        for (int i = 0; i < l.stateBlocks.curSize; ++i)
            if (nonFiniteOutput(member(l.stateBlocks, i), value)) return member(l.stateBlocks, i);
    }
    for (const List* list : lists)
        for (int i = 0; i < list->curSize; ++i)
            if (Node* b = member(*list, i); b && nonFiniteOutput(b, value)) return b;
    return nullptr;
}

// An output block whose input is not finite (its source lies outside the
// lists, e.g. a variable).
Node* outputBlockReading(const ExecutionLists& l, double& value) {
    for (int i = 0; i < l.outputRunList.curSize; ++i) {
        Node* b = member(l.outputRunList, i);
        if (!b) continue;
        for (int k = 0; k < b->inSignals.curSize; ++k) {
            const auto* e = static_cast<const SigElem*>(b->inSignals.items[k]);
            if (e && !std::isfinite(sigValue(e))) {
                value = sigValue(e);
                return b;
            }
        }
    }
    return nullptr;
}

}  // namespace

RecordedValueWatch& recordedValueWatch() {
    static RecordedValueWatch watch;
    return watch;
}

void watchRecordedValues(const ExecutionLists& l, RecordedValueWatch& watch, bool outputsCompiled) {
    watch.values.clear();
    watch.compiled = outputsCompiled;
    if (!outputsCompiled) return;
    for (const CompiledBlock& entry : l.compiledOutputRun.entries)
        for (int k = 0; k < entry.inCount; ++k)
            if (const SigElem* e = entry.in[k]; e && e->type != kSigInteger) watch.values.push_back(&e->v.d);
}

bool recordedValuesOfListFinite(const ExecutionLists& l) {
    bool bad = false;
    for (int i = 0; i < l.outputRunList.curSize; ++i) {
        const Node* b = member(l.outputRunList, i);
        if (!b) continue;
        for (int k = 0; k < b->inSignals.curSize; ++k)
            if (const auto* e = static_cast<const SigElem*>(b->inSignals.items[k])) bad |= notFinite(e);
    }
    return !bad;
}

void reportNonFinite(const ExecutionLists& l, double time, bool fromStates) {
    RunState& run = runState();
    if (run.nonFinite.reported) return;
    double value = NAN;
    Node* block = originOf(l, fromStates, value);
    if (!block) block = outputBlockReading(l, value);
    // Nothing left to name (a limited integrator clamped what its step
    // reached): not looked for again, so the search stays off later steps.
    run.nonFinite.reported = true;
    if (!block) return;
    run.nonFinite.time = time;
    run.nonFinite.blockName = nameWithId(block);
    // Counted whether or not the block already carries an error mark.
    noteBlockError();
    char text[256];
    std::snprintf(text, sizeof text, "%s is not finite (%g) at time = %g", run.nonFinite.blockName.c_str(),
                  value, time);
    CurrentBlockScope scope(block);
    reportBlockError(block, text);
}

std::string blockErrorNote() {
    const RunState& run = runState();
    char text[200];
    if (!run.nonFinite.blockName.empty()) {
        std::snprintf(text, sizeof text, "\n The run diverged: %s was not finite at time = %g",
                      run.nonFinite.blockName.c_str(), run.nonFinite.time);
        return text;
    }
    if (run.blockErrorReported) return "\n Blocks reported errors during the run";
    return "";
}

}  // namespace dvx
