// Trapezoidal (171): x := x + (d_prev + d(t + h, x)) h / 2, with d_prev the
// derivative of the previous step's end (0 in the first step of a run).
//
// One evaluation per step (at t + h with the states unchanged). The rule
// averages the previous step's end slope with the end slope of this step
// taken at the old state, so it is second order only while the derivative
// changes little across a step; the first step of a run counts the start
// slope as 0, which a constant derivative shows as half a step of lag.
// Wrong choice for discontinuous inputs (the stale slope is averaged in) and
// for stiff systems (it is explicit).
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

constexpr double kTrapezoidWeight = 0.5;

}  // namespace

void trapezoidalStep() {
    const StageRecords r = StageRecords::current();
    StageClock clock(r.run, r.settings);
    const double h = clock.startStep();
    r.run.simTime = clock.startTime() + h;
    evaluateStage(r);
    forEachStateBlock(r.lists, [h](Node* block, IntegrationRecord& rec) {
        const double d = derivativeOf(block);
        block->out.v.d += (rec.table[0] + d) * h * kTrapezoidWeight;
        rec.table[0] = d;
        rec.startState = block->out.v.d;
    });
}

}  // namespace dvx
