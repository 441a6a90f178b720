// Compiled runs of a whole integration step: for the fixed-step methods
// Euler, Trapezoidal, RK2 and RK4 on a diagram whose state table allows the
// fused step (engine/integration.h: plain, independent, describing the
// state blocks), the compiled run lowers the method's whole step to C, not
// only the two step tables (engine/compiled_run.h).
//
// The step's values live in the run's own store (NativeStep::store), one
// contiguous array: the states, their start states and stage increments,
// one derivative cell per state (the output of the block whose output is
// that derivative, when it has a C form), then the outputs of the other
// blocks with a C form, in execution order, and last each state's
// derivative as the step left it (what its aux gets at a release). The evaluation passes are the
// entries' C forms on the store; the state passes go over it, the same
// operations in the same order as the interpreted passes
// (integration_euler.cpp, integration_trapezoidal.cpp, integration_rk2.cpp,
// integration_rk4.cpp), so every value keeps its bits. A small diagram is
// written without loops, its cells local variables of the step functions
// (kept in the store only between them), so that its values stay in
// registers through the step; a large one loops over the store.
//
// What the rest of the system reads is written back to the blocks' own
// elements: before a block without a C form is called back, those of its
// inputs (and its control signal) the store holds, with the stage's time
// and step in the run's records; after the run loop's evaluation, the
// inputs of the output blocks (which run next, with the recorded-value
// test) - every output with a C form under Euler, which evaluates nothing
// more, and before the step of a driver that may read the blocks or a
// search for a value that is not finite; everything
// else the step leaves - every output with a C form, every state, its
// derivative (aux) and the record fields the method writes - stays in the
// store, which holds it between steps, and reaches the blocks when the run
// loop releases the store (releaseWholeStepRecords); the next step then
// copies the states back in from the blocks (copyInWholeStep), which
// anything outside may have set meanwhile. So the output blocks, exports,
// displays, the non-finite test, the clamp of limited integrators, the next
// step and whatever runs between steps see exactly what the interpreted step
// leaves.
//
// The step is split in two native functions because the run loop does
// things of its own between the evaluation at the step's start and the
// state passes (the display time, the driver's step); everything else
// around the step (stage depth, simulated time and step size put back,
// pacing, single step, stop blocks, messages) stays in the run loop.
//
// Not lowered (the run takes the per-table path): other methods, Euler on
// a small diagram (the step tables with the fused pass are faster there), a state
// table that does not allow the fused step, unit delays (their store step
// follows each evaluation) and linear blocks; at run time, an implicit
// solver or a method other than the one the step was lowered for.
#pragma once

#include <string>

#include "engine/evaluate.h"
#include "engine/execution_lists.h"
#include "engine/integration.h"
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

inline constexpr const char* kStepEvaluateFunction = "dravex_step_evaluate";
inline constexpr const char* kStepIntegrateFunction = "dravex_step_integrate";
inline constexpr const char* kStepSignalsFunction = "dravex_step_signals";
inline constexpr const char* kStepRecordsFunction = "dravex_step_records";

// Appends the C text of the whole step of `l` under `method` to `text`
// (which holds the step tables' prelude) and fills `step`'s slots, store
// and method. False (nothing appended) when the step is not lowered.
bool lowerWholeStepToC(const ExecutionLists& l, int method, NativeStep& step, std::string& text);

// The registered step of `method` is the built-in one the lowering stands
// for, and the run loop would take the method's fused form exactly when
// the interpreted run does.
bool lowersBuiltInStep(int method, StepFunction step, FusedStepFunction fused);

// The run loop may run this step through the lowered step: it was lowered
// for the current method and the tables describe their lists.
inline bool wholeStepServes(const ExecutionLists& l, int method) {
    return l.nativeStep.integrate && l.nativeStep.method == method && l.compiledStates.independent &&
           l.compiledStates.describes(l.stateBlocks) && l.compiledExecution.describes(l.executionList);
}

// Takes into the store what the step reads from the blocks between steps
// (the states, their start states, Trapezoidal's last derivative): the
// hold resumes, after anything outside may have set them.
void copyInWholeStep(NativeStep& n);

// The run loop's evaluation at the step's start (at simTime, with the
// step size the run loop gives it); the inputs of the output blocks are
// written back. Inline, as the two below: a small diagram's step is a few
// nanoseconds.
inline void evaluateWholeStepStart(ExecutionLists& l, RunState& run, double stepSize) {
    NativeStep& n = l.nativeStep;
    if (!n.held) copyInWholeStep(n);
    Node* const outer = run.currentBlock;
    n.evaluate(n.addresses.data(), n.store.data(), l.compiledExecution.entries.data(), callCompiledEntry,
               run.simTime, stepSize);
    run.currentBlock = outer;
}

// Writes the outputs of every block with a C form back to their elements
// (before a driver's step, or the search for a value that is not finite,
// between the evaluation and the integration).
void writeBackWholeStepSignals(ExecutionLists& l);

// Writes what the store holds between steps to the blocks: every state,
// its last derivative (aux) and the record fields the method writes, and
// every output with a C form.
void writeBackWholeStepRecords(NativeStep& n);

// Releases the store: brings the blocks up to date with the last step,
// when they are not, and has the next step copy in from them. At every
// point where anything else may read or set them - a message, a pause, the
// end of the run, the clamp of limited integrators, the search for a
// value that is not finite, a driver's step.
inline void releaseWholeStepRecords(ExecutionLists& l) {
    if (l.nativeStep.recordsPending) writeBackWholeStepRecords(l.nativeStep);
    l.nativeStep.held = false;
}

// The method's step from simTime over stepSize, as its interpreted step
// does it (stage clock, evaluation counter); sets fusedStateNotFinite.
inline void integrateWholeStep(ExecutionLists& l, RunState& run, SimSettings& settings) {
    NativeStep& n = l.nativeStep;
    if (!n.held) copyInWholeStep(n);
    Node* const outer = run.currentBlock;
    ++*n.stepCount;
    const void* entries = l.compiledExecution.entries.data();
    if (n.method == kMethodEuler) {
        run.fusedStateNotFinite =
            n.integrate(n.addresses.data(), n.store.data(), entries, callCompiledEntry, run.simTime, settings.stepSize);
    } else {
        // The stage clock puts simulated time and step back afterwards.
        StageClock clock(run, settings);
        integrationCounters().evaluations += n.stages;
        run.fusedStateNotFinite = n.integrate(n.addresses.data(), n.store.data(), entries, callCompiledEntry,
                                              clock.startTime(), clock.startStep());
    }
    n.recordsPending = n.recordsDeferred;
    run.currentBlock = outer;
}

// The lowered methods that report a non-finite state through
// fusedStateNotFinite (as their fused form does): all but Trapezoidal,
// whose interpreted step has no fused form (the run loop tests the states,
// after the clamp; without one, the step's own test of them stands in).
inline bool wholeStepReportsNotFinite(int method) { return method != kMethodTrapezoidal; }

}  // namespace dvx
