// Evaluating lists of blocks: _ITERATENODELIST and evaluate all.
//
// The compiled lists (executionList, outputRunList) are walked as flat
// tables: per block one indirect call - the kind's compiled step when it
// has one (it reads its inputs from the table), else the catalogue routine. Any other list
// takes the general path, which resolves each block's control connector as
// it goes.
//
// The table walk is inline here so that the run loop and the integration
// methods, which hold the records already, reach it without a call per
// evaluation.
#pragma once

#include <vector>

#include "dravex.h"
#include "engine/execution_lists.h"
#include "engine/run_state.h"

namespace dvx {

// Evaluates the blocks of `list` in order; returns their number.
int iterateNodeList(List* list);

// iterateNodeList(executionList), then the unit-delay store step once a
// unit delay has latched during the run.
void evaluateAll();

// The output blocks (outputRunList).
void evaluateOutputBlocks();

// ---- The step path -----------------------------------------------------------

// The general walk of a list that was not compiled, and the unit-delay
// store step (both out of line: neither is on a plain diagram's step).
int evaluateUncompiled(List* list);
void storeUnitDelays(const ExecutionLists& l);

inline bool controlAllows(const SigElem* control) {
    if (!control) return true;
    return control->type == kSigInteger ? control->v.i != 0 : control->v.d != 0.0;
}

// A block with a control signal: evaluated only while the signal is
// nonzero. The ordering puts this gate into the entry's `run`, so the
// loop below makes no control test for the other blocks.
void gatedStep(const CompiledBlock& entry);

// Per block one indirect call, nothing else: the ordering gives every
// entry a `run` (the kind's form, the gate, or callRoutine) and leaves out
// the blocks whose routine does nothing, so the loop tests nothing and
// makes no call for an integrator's output. The block being evaluated
// (read by SETBLOCKERR and the error report) is noted by callRoutine and
// the gate, which run routines that may report; the kinds' forms are plain
// arithmetic that never reports, and skip it.
// The current block goes back to what it was before the walk, so that a
// message raised after it (by the run loop, a solver, a transaction
// handled between steps) names no block that has finished.
// A table lowered by a compiled run calls its native function instead.
extern "C" void callCompiledEntry(const void* entries, int index);
// A table whose plan keeps a run store (engine/run_store.h) reads and
// writes the store: while the run loop holds it the walk is all there is;
// otherwise the walk is framed by the copies that keep the blocks' own
// elements the values (walkReleasedStore, out of line).
void walkReleasedStore(const CompiledTable<CompiledBlock>& table, RunState& run);
inline void walkCompiledTable(const CompiledTable<CompiledBlock>& table) {
    if (table.native.fn)
        table.native.fn(table.native.addresses.data(), table.entries.data(), callCompiledEntry);
    else
        for (const CompiledBlock& entry : table.entries) entry.run(entry);
}
inline void runCompiledTable(const CompiledTable<CompiledBlock>& table, RunState& run) {
    if (table.store && !table.store->held) {
        walkReleasedStore(table, run);
        return;
    }
    Node* const outer = run.currentBlock;
    walkCompiledTable(table);
    run.currentBlock = outer;
}
inline void runCompiledTable(const CompiledTable<CompiledBlock>& table) { runCompiledTable(table, runState()); }

// evaluateAll for a caller that has checked that the execution table
// describes executionList (once for a whole step: see the run loop).
inline void evaluateCompiledAll(ExecutionLists& l, RunState& run) {
    runCompiledTable(l.compiledExecution, run);
    if (run.unitDelayClocked) storeUnitDelays(l);
}

// evaluateAll with the records in hand.
inline void evaluateAllOf(ExecutionLists& l, RunState& run) {
    if (l.compiledExecution.describes(l.executionList))
        runCompiledTable(l.compiledExecution, run);
    else
        evaluateUncompiled(&l.executionList);
    if (run.unitDelayClocked) storeUnitDelays(l);
}

// evaluateOutputBlocks with the records in hand.
inline void evaluateOutputBlocksOf(ExecutionLists& l, RunState& run) {
    if (l.compiledOutputRun.describes(l.outputRunList))
        runCompiledTable(l.compiledOutputRun, run);
    else
        evaluateUncompiled(&l.outputRunList);
}

}  // namespace dvx
