// Runge-Kutta 4th order (173), the classical four-slope rule. With g = h/2:
// stage0 = d1 g, stage1 = 2 d2 g, stage2 = 2 d3 g, stage3 = d4 g and
// x := startState + (stage0 + stage1 + stage2 + stage3) / 3, which is
// h (d1 + 2 d2 + 2 d3 + d4) / 6.
//
// Fourth order (halving h divides the error by about 16), three evaluations
// per step beyond the run loop's. The workhorse for smooth diagrams. Wrong
// choice for stiff systems (it diverges once h times the fastest eigenvalue
// leaves its stability region, about 2.8), for derivatives with jumps inside
// a step (the order is lost), and when the needed step varies a lot over a
// run (the adaptive methods then spend far fewer evaluations).
#include "engine/integration_methods.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

// The four slopes, each pass one inline loop over the state table, with the
// stage step h/2 as stepSize meanwhile.
template <class States>
void rk4Passes(const States& states, double h) {
    StageClock clock(states.run, states.settings);
    const double g = 0.5 * h;
    states.settings.stepSize = g;
    states.move([g](double& x, auto& rec, double d) {
        rec.table[0] = d * g;
        x = rec.startState + rec.table[0];
    });
    states.run.simTime = clock.startTime() + g;
    states.evaluate();
    states.move([g](double& x, auto& rec, double d) {
        rec.table[1] = 2.0 * d * g;
        x = rec.startState + 0.5 * rec.table[1];
    });
    states.evaluate();
    states.move([g](double& x, auto& rec, double d) {
        rec.table[2] = 2.0 * d * g;
        x = rec.startState + rec.table[2];
    });
    states.run.simTime = clock.startTime() + h;
    states.evaluate();
    states.lastMove([g](double& x, auto& rec, double d) {
        rec.table[3] = d * g;
        x = rec.startState + (rec.table[0] + rec.table[1] + rec.table[2] + rec.table[3]) / 3.0;
        rec.startState = x;
    });
}

}  // namespace

void rk4Advance(double h) { rk4Passes(twoPassStates(), h); }

void rk4Step() { rk4Advance(simSettings().stepSize); }

void rk4StepFused(ExecutionLists& lists, RunState& run, SimSettings& settings) {
    rk4Passes(FusedStates{run, settings, lists}, settings.stepSize);
}

}  // namespace dvx
