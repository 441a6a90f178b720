// The lists built by the execution order (engine/walktree/order.h) and used
// by the run loop, the integration methods, the code generator and the
// linearization services.
//
// Every list is a List of Node*, rebuilt from scratch by each ordering and
// valid until the next one (any edit of the diagram invalidates them; the
// run commands always order again before running).
//
// Besides the lists, the ordering compiles `executionList` and
// `outputRunList` into flat step tables: one entry per block with its
// evaluation routine and the address of its control signal, so the step
// loop makes one indirect call per block and follows no connection.
#pragma once

#include <vector>

#include "blocks/block_type.h"
#include "dravex.h"
#include "model/node.h"

namespace dvx {

struct CompiledBlock;
struct IntegrationRecord;

// A block kind's evaluation written against its step-table entry (see
// KindRunSteps::compile): it reads the inputs from the entry, which sits
// in a contiguous table in execution order, instead of from the block's
// own inSignals allocation. It computes exactly what the catalogue routine
// computes.
using CompiledStep = void (*)(const CompiledBlock& entry);

// One block of a compiled list.
struct CompiledBlock {
    Node* block;
    EvaluateFn evaluate;        // the catalogue routine, or the add-on call
    const SigElem* control;     // resolved control signal, null = always run
    // What the step loop calls: the kind's compiled form, or for a block
    // with a control signal the gate (gatedStep); null: evaluate(block).
    CompiledStep run;
    CompiledStep compiled;      // the kind's compiled form, null = evaluate(block)
    // The block's inSignals at the ordering (null = unconnected), copied
    // into one arena laid out in execution order.
    const SigElem* const* in;
    int inCount;
    const void* data;           // what the kind's compile hook keeps (the sum's signs)
};

// One state block of the compiled state passes: everything a pass touches,
// so the integration methods loop over one compact array rather than
// following block -> inSignals -> source and block -> ext per block.
struct CompiledState {
    Node* block;
    IntegrationRecord* rec;     // the block's extension record
    const SigElem* derivative;  // source of input 1, null when unconnected
    bool resettable;            // a reset integrator: the reset rule is checked
};

struct ExecutionLists {
    List executionList{};       // evaluated every step, in dependency order
    List outputRunList{};       // output blocks evaluated at display times
    List stateBlocks{};         // kinds 5-7; their ID is their position
    List unitDelays{};          // kind 18
    List timeDelays{};          // kind 19
    List linearBlocks{};        // kinds 72, 73
    List unknowns{};            // kind 8 and the blocks breaking algebraic loops
    List constraints{};         // kind 10
    List parameterUnknowns{};   // kind 9
    List costBlocks{};          // kind 11
    List importBlocks{};        // kinds 3, 47
    List exportBlocks{};        // kind 4
    List crossDetectors{};      // kind 61
    List sampleHolds{};         // kind 20

    // A limited integrator was placed: clamp after each integration step.
    bool hasLimitedIntegrators = false;

    std::vector<CompiledBlock> compiledExecution;
    std::vector<CompiledBlock> compiledOutputRun;
    std::vector<const SigElem*> compiledInputs;   // the arena of CompiledBlock::in
    std::vector<CompiledState> compiledStates;    // stateBlocks, in order
};

// A compiled table still describes its list: same length and same first
// block (the lists are only ever rebuilt whole, by an ordering, which
// compiles them again; a list filled by hand takes the general path).
template <typename Entry>
inline bool isCompiledFor(const List& list, const std::vector<Entry>& table) {
    return static_cast<std::size_t>(list.curSize) == table.size() &&
           (table.empty() || static_cast<Node*>(list.items[0]) == table.front().block);
}

ExecutionLists& executionLists();

// Empties every list (keeping their storage).
void clearExecutionLists();

// Frees the lists' storage (program end, tests).
void resetExecutionListsForTests();

// Membership of a block in a list (linear search; not for the step loop).
bool listContains(const List& list, const Node* block);

}  // namespace dvx
