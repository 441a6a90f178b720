// Runge-Kutta 2nd order (172), the midpoint rule: the slope at the midpoint
// reached with the start slope carries the whole step.
//
// Second order (halving h quarters the error), one evaluation per step
// beyond the run loop's. The default method: a good balance for smooth
// diagrams at moderate accuracy. Wrong choice for stiff systems (explicit,
// small stability region) and when high accuracy is needed (RK4 or an
// adaptive method reach it with fewer evaluations).
#include <vector>

#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

// Two inline passes over the state table around one evaluation; the
// records are looked up once per step.
void rk2Step() {
    const StageRecords r = StageRecords::current();
    StageClock clock(r.run, r.settings);
    const double g = 0.5 * clock.startStep();
    r.settings.stepSize = g;
    forEachStateBlock(r.lists, [g](Node* block, IntegrationRecord& rec) {
        block->out.v.d = rec.startState + derivativeOf(block) * g;
    });
    r.run.simTime = clock.startTime() + g;
    evaluateStage(r);
    forEachStateBlock(r.lists, [g](Node* block, IntegrationRecord& rec) {
        block->out.v.d = rec.startState + 2.0 * derivativeOf(block) * g;
        rec.startState = block->out.v.d;
    });
}

// The same step with each derivative read in the pass that uses it: the
// start slope in the first pass, the midpoint slope (after the stage's
// evaluation, counted as evaluateStage counts it) in the second.
void rk2StepFused(ExecutionLists& lists, RunState& run, SimSettings& settings) {
    StageClock clock(run, settings);
    const double g = 0.5 * clock.startStep();
    settings.stepSize = g;
    const std::vector<CompiledState>& states = lists.compiledStates.entries;
    for (const CompiledState& s : states) {
        const double d = *s.derivativeValue;
        s.block->aux.type = kSigDouble;
        s.block->aux.v.d = d;
        s.block->out.v.d = s.rec->startState + d * g;
    }
    run.simTime = clock.startTime() + g;
    ++integrationCounters().evaluations;
    evaluateCompiledAll(lists, run);
    for (const CompiledState& s : states) {
        const double d = *s.derivativeValue;
        s.block->aux.type = kSigDouble;
        s.block->aux.v.d = d;
        s.block->out.v.d = s.rec->startState + 2.0 * d * g;
        s.rec->startState = s.block->out.v.d;
    }
}

}  // namespace dvx
