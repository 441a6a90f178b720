// Runge-Kutta 2nd order (172), the midpoint rule: the slope at the midpoint
// reached with the start slope carries the whole step.
//
// Second order (halving h quarters the error), one evaluation per step
// beyond the run loop's. The default method: a good balance for smooth
// diagrams at moderate accuracy. Wrong choice for stiff systems (explicit,
// small stability region) and when high accuracy is needed (RK4 or an
// adaptive method reach it with fewer evaluations).
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

// Two passes over the state table around one evaluation.
template <class States>
void rk2Passes(const States& states) {
    StageClock clock(states.run, states.settings);
    const double g = 0.5 * clock.startStep();
    states.settings.stepSize = g;
    states.move([g](double& x, auto& rec, double d) { x = rec.startState + d * g; });
    states.run.simTime = clock.startTime() + g;
    states.evaluate();
    states.lastMove([g](double& x, auto& rec, double d) {
        x = rec.startState + 2.0 * d * g;
        rec.startState = x;
    });
}

}  // namespace

void rk2Step() { rk2Passes(twoPassStates()); }

void rk2StepFused(ExecutionLists& lists, RunState& run, SimSettings& settings) {
    rk2Passes(FusedStates{run, settings, lists});
}

}  // namespace dvx
