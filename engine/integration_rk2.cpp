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

struct Midpoint {
    double g = 0.0;   // half step
};

Midpoint& midpoint() {
    static Midpoint m;
    return m;
}

void toMidpoint(Node* block, IntegrationRecord& rec) {
    block->out.v.d = rec.startState + derivativeOf(block) * midpoint().g;
}

void fullStep(Node* block, IntegrationRecord& rec) {
    block->out.v.d = rec.startState + 2.0 * derivativeOf(block) * midpoint().g;
    rec.startState = block->out.v.d;
}

}  // namespace

void rk2Step() {
    StageClock clock;
    const double g = 0.5 * clock.startStep();
    midpoint().g = g;
    simSettings().stepSize = g;
    forEachStateBlock(toMidpoint);
    runState().simTime = clock.startTime() + g;
    evaluateStage();
    forEachStateBlock(fullStep);
}

}  // namespace dvx
