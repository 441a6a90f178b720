// The integration methods built on the shared frame of engine/integration.h
// (Euler lives there), and the pieces they share: the stage evaluation, the
// Runge-Kutta 4 step that adaptive RK5 reuses, the limit on the next
// adaptive step and the counters the benchmarks read.
//
// Every method is a StepFunction installed in the frame's table by
// registerIntegrationMethods() (done when the core library loads). On
// entry every state block's aux holds its derivative at (simTime, x); a
// method leaves simTime as it found it and stepSize at the step it took.
#pragma once

#include "engine/evaluate.h"
#include "engine/finite_values.h"
#include "engine/integration.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

void trapezoidalStep();      // 171, integration_trapezoidal.cpp
void rk2Step();              // 172, integration_rk2.cpp
void rk2StepFused(ExecutionLists& lists, RunState& run, SimSettings& settings);
void rk4Step();              // 173, integration_rk4.cpp
void rk4StepFused(ExecutionLists& lists, RunState& run, SimSettings& settings);
void adaptiveRK5Step();      // 174, integration_rk5.cpp
void bulirschStoerStep();    // 175, integration_bulirsch_stoer.cpp
void backwardEulerStep();    // 176, integration_backward_euler.cpp

// Run-start preparation of the methods that keep their own state.
void bulirschStoerRunStart();
void backwardEulerRunStart();

// Backward Euler keeps the states in its vector X; a state set from
// outside (a reset, a clamp, setIntegratorState) is written there too.
void setBackwardEulerState(Node* block, double v);

// Installs the six methods and their run-start steps (idempotent).
void registerIntegrationMethods();

// ---- Shared pieces ---------------------------------------------------------

// One evaluation of the diagram inside a step: evaluate all, then every
// state block's derivative read. Counted in integrationCounters().
void evaluateStage();

// The classical RK4 step over h from startState at simTime, with the stage
// step h/2 as stepSize meanwhile; three evaluations. simTime and stepSize
// are as on entry afterwards; startState := x := the new state.
void rk4Advance(double h);

// The adaptive methods' trial bookkeeping, per state block: keep the state
// and derivative at the start of a step, and go back to them when a trial
// is rejected.
void saveStepStart(Node* block, IntegrationRecord& rec);
void returnToStepStart(Node* block, IntegrationRecord& rec);

// The next adaptive step after taking h: at most maxStep, and shortened so
// that the step after lands exactly on the next display time.
double limitNextStep(double hNext, double h);

// The larger of `largest` and |difference| for the adaptive error tests; a
// NaN or infinite difference gives infinity, so the trial is rejected.
double largerError(double largest, double difference);

// What the adaptive methods keep between steps.
struct AdaptiveState {
    double integTime = 0.0;   // time at the start of the current adaptive step
};
AdaptiveState& adaptiveState();

// Diagram evaluations made by the methods (stages and Jacobian passes, not
// the run loop's own evaluation), and adaptive attempts; for benchmarks.
struct IntegrationCounters {
    long long evaluations = 0;
    long long trials = 0;
};
IntegrationCounters& integrationCounters();
void resetIntegrationCounters();

// Sets simTime and stepSize for the length of a stage and puts both back.
// Inline with the records passed in: the Runge-Kutta steps run once or
// more per simulation step and should cost no accessor calls.
class StageClock {
public:
    StageClock();
    StageClock(RunState& run, SimSettings& settings)
        : run_(run), settings_(settings), time_(run.simTime), step_(settings.stepSize) {
        ++run_.stageDepth;
    }
    ~StageClock() {
        run_.simTime = time_;
        settings_.stepSize = step_;
        --run_.stageDepth;
    }
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;
    double startTime() const { return time_; }
    double startStep() const { return step_; }

private:
    RunState& run_;
    SimSettings& settings_;
    double time_;
    double step_;
};

// The records a method's step works on, looked up once per step.
struct StageRecords {
    RunState& run;
    SimSettings& settings;
    ExecutionLists& lists;
    IntegrationCounters& counters;
    static StageRecords current() {
        return {runState(), simSettings(), executionLists(), integrationCounters()};
    }
};

// evaluateStage with the records in hand.
inline void evaluateStage(const StageRecords& r) {
    ++r.counters.evaluations;
    evaluateAllOf(r.lists, r.run);
    readDerivativesOf(r.lists);
}

// ---- The two forms of a step's state passes ---------------------------------
//
// Euler, RK2 and RK4 are each written once, as a template over their
// passes: `move(fn)` calls fn(x, record, d) for every state block with its
// state x, its stage values (an IntegrationRecord, or the run store's
// StoredState, which names the same fields) and its derivative d, `lastMove(fn)` is the step's last such pass, and
// `evaluate()` evaluates the diagram inside the step. TwoPassStates is the
// general form: the derivatives are in aux already (read by the run loop
// before the step, and by evaluate() after each evaluation), and the reset
// rule applies. FusedStates is the form for an independent compiled state
// table (see FusedStepFunction): each derivative is read in the pass that
// uses it, and aux is written in the last pass, with the derivative the
// two-pass form leaves there (no block reads a state block's aux while a
// step evaluates the diagram; the methods read d as passed). Both leave
// the same effects, aux included; the registered step and its fused form
// are the two instantiations.
struct TwoPassStates {
    RunState& run;
    SimSettings& settings;
    ExecutionLists& lists;
    template <typename Fn>
    void move(Fn&& fn) const {
        forEachStateBlock(lists, [&fn](Node* block, IntegrationRecord& rec) {
            fn(block->out.v.d, rec, derivativeOf(block));
        });
    }
    template <typename Fn>
    void lastMove(Fn&& fn) const {
        move(fn);
    }
    void evaluate() const { evaluateStage({run, settings, lists, integrationCounters()}); }
};

struct FusedStates {
    RunState& run;
    SimSettings& settings;
    ExecutionLists& lists;
    // The passes work on the run store while the run loop holds it with the
    // states in it (engine/run_store.h): the states, derivatives and stage
    // values lie there in contiguous arrays. Otherwise on the blocks.
    bool onStore() const { return lists.store.held && lists.store.holdsStates(); }
    template <typename Fn>
    void move(Fn&& fn) const {
        if (onStore()) {
            SigElem* x = lists.store.states.data();
            StoredState* s = lists.store.stateData.data();
            const std::size_t n = lists.store.states.size();
#pragma GCC unroll 4
            for (std::size_t i = 0; i < n; ++i) fn(x[i].v.d, s[i], *s[i].derivative);
            return;
        }
        for (const CompiledState& s : lists.compiledStates.entries) fn(s.block->out.v.d, *s.rec, *s.derivativeValue);
    }
    // Also notes whether a state it reached is not finite
    // (RunState::fusedStateNotFinite), which costs nothing beside the
    // store: the value is at hand.
    template <typename Fn>
    void lastMove(Fn&& fn) const {
        bool bad = false;
        if (onStore()) {
            SigElem* x = lists.store.states.data();
            StoredState* s = lists.store.stateData.data();
            const std::size_t n = lists.store.states.size();
            std::uint64_t notFiniteBits = 0;
#pragma GCC unroll 4
            for (std::size_t i = 0; i < n; ++i) {
                const double d = *s[i].derivative;
                s[i].aux = d;
                fn(x[i].v.d, s[i], d);
                notFiniteBits |= notFiniteBit(x[i].v.d);
            }
            run.fusedStateNotFinite = anyNotFinite(notFiniteBits);
            return;
        }
        for (const CompiledState& s : lists.compiledStates.entries) {
            const double d = *s.derivativeValue;
            s.block->aux.v.d = d;   // aux is typed double by the ordering
            fn(s.block->out.v.d, *s.rec, d);
            bad |= notFinite(s.block->out.v.d);
        }
        run.fusedStateNotFinite = bad;
    }
    void evaluate() const {
        ++integrationCounters().evaluations;
        evaluateCompiledAll(lists, run);
    }
};

inline TwoPassStates twoPassStates() { return {runState(), simSettings(), executionLists()}; }

}  // namespace dvx
