// The narrow view a converted routine works on instead of the whole block:
// its inputs as signal elements, its output elements, its working
// parameters and its type's run state (the extension record). The
// ordering builds one view per step-table entry from the entry's pointers
// (runViewOf(const CompiledBlock&), the one place where the table's layout
// meets the view), so a routine never follows block -> inSignals at run
// time. A type gives its view routine in its record
// (BlockBehavior::runView) and keeps a Node routine for every other caller
// (tests, the uncompiled lists, gated blocks, the code generator's
// callers): evaluateThroughView<R> is that routine, building the view from
// the block. Unconverted routines and add-on calls keep the Node signature
// and are called as before.
#pragma once

#include <cstdint>

#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/node.h"

namespace dvx {

struct CompiledBlock;
struct ExecutionLists;

struct BlockRunView {
    const SigElem* const* in = nullptr;  // input i at in[i - 1]; null = unconnected
    int inCount = 0;
    SigElem* out = nullptr;              // the output elements, in port order
    int outCount = 0;
    double* params = nullptr;            // the working parameters
    int paramCount = 0;
    void* ext = nullptr;                 // the type's run state (extension record)
    // The block itself, for reportBlockError and the few structural tests
    // a routine makes (a sinusoid without input connectors).
    Node* block = nullptr;

    // The element feeding input `port` (1-based), or null.
    const SigElem* input(int port) const { return port >= 1 && port <= inCount ? in[port - 1] : nullptr; }
    bool connected(int port) const { return input(port) != nullptr; }
    // readInput and logicValue (engine/read_input.h) of input `port`.
    double read(int port) const {
        const SigElem* e = input(port);
        return e ? sigValue(e) : 0.0;
    }
    std::int16_t logic(int port) const { return logicValueOf(input(port)); }
    // setOutput and setLogicOutput of output 1.
    void set(double value) const { out[0].v.d = value; }
    void setLogic(std::int16_t value) const { out[0].v.i = value; }
};

// A step-table entry's view and the routine that works on it.
struct CompiledView {
    ViewRoutine routine;
    BlockRunView view;
};

// The view of `block` as it stands (inputs from its inSignals). Inline:
// it is the whole cost of calling a converted type's Node routine.
inline BlockRunView runViewOf(Node* block) {
    BlockRunView v;
    v.in = reinterpret_cast<const SigElem* const*>(block->inSignals.items);
    v.inCount = block->inSignals.curSize;
    if (block->flags2 & kNodeHasSignalRecord) {
        v.out = block->out.v.record->elems;
        v.outCount = block->out.v.record->elemCount;
    } else {
        v.out = &block->out;
        v.outCount = 1;
    }
    v.params = block->params;
    v.paramCount = block->blockType && block->params ? block->blockType->paramCount : 0;
    v.ext = block->ext;
    v.block = block;
    return v;
}
// The view of a step-table entry: its inputs from the entry's arena.
BlockRunView runViewOf(const CompiledBlock& entry);

// The Node routine of a converted type: the view of the block, then the
// view routine, compiled into one function (the view is then a handful of
// registers, and the routine costs what it cost on the block).
template <ViewRoutine routine>
[[gnu::flatten]] void evaluateThroughView(Node* block) {
    routine(runViewOf(block));
}

// Called by every ordering once the step tables point into their arena:
// each entry whose type has a view routine, whose routine is still the one
// registered with it and which has neither a form nor a gate gets its view
// (kept in `lists.compiledViews`, pointed at by the entry's `data`) and the
// view step as its `run`.
void attachRunViews(ExecutionLists& lists);

// The entry step of a view routine.
void viewStep(const CompiledBlock& entry);

}  // namespace dvx
