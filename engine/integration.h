// Integration of the state blocks (integrator, limited integrator, reset
// integrator: executionLists().stateBlocks).
//
// Each step of the run loop first evaluates the whole diagram at simTime,
// then reads every state block's derivative (input 1) into its `aux`
// element and calls the step function of the selected method, which
// advances all states together from simTime to simTime + stepSize. Methods
// that need the derivative elsewhere evaluate the diagram again
// (evaluateAll) with simTime and the states moved, and restore simTime and
// stepSize before returning (adaptive methods leave stepSize at the step
// actually taken). Limited integrators are clamped afterwards.
//
// What all methods share lives here and is written once: the integration
// record, the state-block passes with the reset-integrator rule, setting a
// state, reading derivatives, the clamp and the run-start initialisation.
// Each method is one function registered in the dispatch table by its code
// (170..176); see integration_euler.cpp for the pattern.
#pragma once

#include <cstdint>

#include "dravex.h"
#include "engine/execution_lists.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx {

// The extension record of a state block: twelve doubles.
struct IntegrationRecord {
    // Runge-Kutta stage increments in table[0..3] (stage0..stage3;
    // Trapezoidal keeps the previous derivative in stage0); all seven are
    // the Bulirsch-Stoer extrapolation table.
    double table[7];
    double savedState;     // state at the start of an adaptive step
    double savedDeriv;     // derivative at the start of an adaptive step
    double delta;          // RK5: estimate difference; Bulirsch-Stoer: error estimate
    double startState;     // state at the start of the current step
    double extrapolated;   // Bulirsch-Stoer result
};
static_assert(sizeof(IntegrationRecord) == 12 * sizeof(double));

// The record of a state block (allocated at creation, or at its first run
// start when the block was made without one).
IntegrationRecord* integrationRecord(Node* block);

inline double stateOf(const Node* block) { return block->out.v.d; }
inline double derivativeOf(const Node* block) { return block->aux.v.d; }

// A method's step: advances every state by runState's step from simTime.
using StepFunction = void (*)();

// The step function of `method`, or null when the code has none.
StepFunction stepFunctionFor(int method);
// Installs the step of a method code (170..176); false for other codes.
bool registerStepFunction(int method, StepFunction step);

// ---- The fused step ----------------------------------------------------------
//
// The run loop reads every derivative and then calls the method's step,
// whose first pass moves the states. When the state table is
// `independent` (no reset integrator, every derivative a double from a
// block that is not a state block) moving a state changes no derivative,
// so reading each block's derivative in that first pass gives the same
// values: the fused form of a step does exactly this, and reads the
// derivatives after each inner evaluation in the pass that follows it.
//
// The run loop calls it only when the state table describes stateBlocks,
// is independent, and the execution table describes executionList; it
// passes the records it holds. The effects are those of readDerivatives()
// followed by the step, aux included as the step leaves it: aux is written
// in the step's last pass only, since no block reads a state block's aux
// while the step evaluates the diagram. Its last pass over the states
// sets RunState::fusedStateNotFinite (the FusedStates form of
// engine/integration_methods.h does it).
struct RunState;
struct SimSettings;
using FusedStepFunction = void (*)(ExecutionLists& lists, RunState& run, SimSettings& settings);

// The fused form of `step`: of the method whose registered step it is,
// null when that method has none (or `step` is not registered).
FusedStepFunction fusedStepFunctionFor(StepFunction step);
// Installs the fused form of a method code's step (170..176); installing
// the step itself again drops it. False for other codes.
bool registerFusedStepFunction(int method, FusedStepFunction fused);

// What a method prepares at the start of every run from the start time
// (backward Euler sizes its vectors and matrix); null when nothing.
using MethodRunStart = void (*)();
MethodRunStart methodRunStartFor(int method);
bool registerMethodRunStart(int method, MethodRunStart prepare);

// ---- State-block passes ----------------------------------------------------

// The reset rule of every pass: a reset integrator whose input 2 is nonzero
// (as a 16-bit integer) is reset instead of being advanced - its state
// becomes input 3, its derivative is read again and stage0 := d x (h when
// the method is 173 or above, else 1), stage0 left alone under
// Bulirsch-Stoer. True when the block was reset.
bool applyResetRule(Node* block);

// Applies `fn(block, record)` to every state block of `states` in order,
// with the reset rule above.
template <typename Fn>
inline void forEachStateBlock(const List& states, Fn&& fn) {
    for (int i = 0; i < states.curSize; ++i) {
        Node* block = static_cast<Node*>(states.items[i]);
        if (block->kind == kKindResetIntegrator && applyResetRule(block)) continue;
        fn(block, *static_cast<IntegrationRecord*>(block->ext));
    }
}

// The same over executionLists().stateBlocks. The ordering compiled them
// into one compact array (block, record, derivative source, reset test),
// so a method's pass is one tight loop over it with `fn` inlined: no call
// per block and no walk from block to record; a table without reset
// integrators (`plain`) makes no reset test either. Only a list filled by
// hand (tests) takes the general loop above.
template <typename Fn>
inline void forEachStateBlock(const ExecutionLists& l, Fn&& fn) {
    const CompiledTable<CompiledState>& table = l.compiledStates;
    if (!table.describes(l.stateBlocks)) {
        forEachStateBlock(l.stateBlocks, fn);
        return;
    }
    if (table.plain) {
        for (const CompiledState& s : table.entries) fn(s.block, *s.rec);
        return;
    }
    for (const CompiledState& s : table.entries) {
        if (s.resettable && applyResetRule(s.block)) continue;
        fn(s.block, *s.rec);
    }
}
template <typename Fn>
inline void forEachStateBlock(Fn&& fn) {
    forEachStateBlock(executionLists(), fn);
}

// d := input 1 (0 when unconnected; an integer signal is converted).
inline void readDerivative(Node* block) {
    const SigElem* e = block->inSignals.curSize > 0 ? static_cast<const SigElem*>(block->inSignals.items[0]) : nullptr;
    block->aux.type = kSigDouble;
    block->aux.v.d = e ? sigValue(e) : 0.0;
}
// For every state block. All derivatives are read before any state moves:
// a derivative may come straight from another state block's output.
// A plain table reads each derivative as the double it is.
inline void readDerivativesOf(const ExecutionLists& l) {
    const CompiledTable<CompiledState>& table = l.compiledStates;
    if (!table.describes(l.stateBlocks)) {
        for (int i = 0; i < l.stateBlocks.curSize; ++i) readDerivative(static_cast<Node*>(l.stateBlocks.items[i]));
        return;
    }
    if (table.plain) {
        // The ordering typed every aux double.
        for (const CompiledState& s : table.entries) s.block->aux.v.d = *s.derivativeValue;
        return;
    }
    for (const CompiledState& s : table.entries) {
        s.block->aux.type = kSigDouble;
        s.block->aux.v.d = s.derivative ? sigValue(s.derivative) : 0.0;
    }
}
void readDerivatives();

// x := v and startState := v; the four stages := 0 except under
// Bulirsch-Stoer. (Backward Euler also keeps its vector in step; that
// method does it in its own module.)
void setState(Node* block, double v);

// The limit pass after each step (clamping limited integrators, re-applying
// resets) is applyIntegratorLimits() in engine/integrator_blocks.h.

// Run start of a state block: the extrapolation table := 0, startState :=
// x := the user-set initial condition.
void initialiseStateBlock(Node* block);

// The Euler method (170): x := x + d h.
void eulerStep();
void eulerStepFused(ExecutionLists& lists, RunState& run, SimSettings& settings);

}  // namespace dvx
