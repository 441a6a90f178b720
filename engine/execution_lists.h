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

// One block of a compiled list.
struct CompiledBlock {
    Node* block;
    EvaluateFn evaluate;        // the catalogue routine, or the add-on call
    const SigElem* control;     // resolved control signal, null = always run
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
};

ExecutionLists& executionLists();

// Empties every list (keeping their storage).
void clearExecutionLists();

// Frees the lists' storage (program end, tests).
void resetExecutionListsForTests();

// Membership of a block in a list (linear search; not for the step loop).
bool listContains(const List& list, const Node* block);

}  // namespace dvx
