// What the integration methods share besides the frame: the stage
// evaluation, the RK4 step, the next-step limit, the counters and the
// registration of the methods.
#include <cmath>
#include <limits>

#include "engine/evaluate.h"
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

StageClock::StageClock() : StageClock(runState(), simSettings()) {}

void evaluateStage() { evaluateStage(StageRecords::current()); }

// The four slopes, each pass one inline loop over the state table.
void rk4Advance(double h) {
    const StageRecords r = StageRecords::current();
    StageClock clock(r.run, r.settings);
    const double g = 0.5 * h;
    r.settings.stepSize = g;
    forEachStateBlock(r.lists, [g](Node* block, IntegrationRecord& rec) {
        rec.table[0] = derivativeOf(block) * g;
        block->out.v.d = rec.startState + rec.table[0];
    });
    r.run.simTime = clock.startTime() + g;
    evaluateStage(r);
    forEachStateBlock(r.lists, [g](Node* block, IntegrationRecord& rec) {
        rec.table[1] = 2.0 * derivativeOf(block) * g;
        block->out.v.d = rec.startState + 0.5 * rec.table[1];
    });
    evaluateStage(r);
    forEachStateBlock(r.lists, [g](Node* block, IntegrationRecord& rec) {
        rec.table[2] = 2.0 * derivativeOf(block) * g;
        block->out.v.d = rec.startState + rec.table[2];
    });
    r.run.simTime = clock.startTime() + h;
    evaluateStage(r);
    forEachStateBlock(r.lists, [g](Node* block, IntegrationRecord& rec) {
        rec.table[3] = derivativeOf(block) * g;
        block->out.v.d = rec.startState + (rec.table[0] + rec.table[1] + rec.table[2] + rec.table[3]) / 3.0;
        rec.startState = block->out.v.d;
    });
}

void saveStepStart(Node* block, IntegrationRecord& rec) {
    rec.savedState = block->out.v.d;
    rec.savedDeriv = derivativeOf(block);
}

void returnToStepStart(Node* block, IntegrationRecord& rec) {
    rec.startState = block->out.v.d = rec.savedState;
    block->aux.v.d = rec.savedDeriv;
}

double limitNextStep(double hNext, double h) {
    const RunState& run = runState();
    hNext = std::fmin(hNext, simSettings().maxStep);
    const double reached = run.simTime + h;   // what the run loop's next simTime will be
    const double display = run.nextDisplayTime;
    // A display time within rounding of `reached` counts as reached by the
    // run loop; aiming at it would only make a step of a few ulps.
    if (reached + hNext > display && display - reached > run.baseStep * kDisplayTimeTolerance) {
        hNext = display - reached;
        // Rounding must not leave the next step just short of the display.
        while (reached + hNext < display) hNext = std::nextafter(hNext, std::numeric_limits<double>::infinity());
    }
    return hNext;
}

double largerError(double largest, double difference) {
    const double magnitude = std::fabs(difference);
    if (!std::isfinite(magnitude)) return std::numeric_limits<double>::infinity();
    return magnitude > largest ? magnitude : largest;
}

AdaptiveState& adaptiveState() {
    static AdaptiveState s;
    return s;
}

IntegrationCounters& integrationCounters() {
    static IntegrationCounters c;
    return c;
}

void resetIntegrationCounters() { integrationCounters() = IntegrationCounters{}; }

void registerIntegrationMethods() {
    registerStepFunction(kMethodTrapezoidal, trapezoidalStep);
    registerStepFunction(kMethodRK2, rk2Step);
    registerFusedStepFunction(kMethodRK2, rk2StepFused);
    registerStepFunction(kMethodRK4, rk4Step);
    registerStepFunction(kMethodAdaptiveRK5, adaptiveRK5Step);
    registerStepFunction(kMethodBulirschStoer, bulirschStoerStep);
    registerStepFunction(kMethodBackwardEuler, backwardEulerStep);
    registerMethodRunStart(kMethodBulirschStoer, bulirschStoerRunStart);
    registerMethodRunStart(kMethodBackwardEuler, backwardEulerRunStart);
}

}  // namespace dvx
