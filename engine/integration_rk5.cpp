// Adaptive Runge-Kutta 5th order (174), by step doubling with RK4.
//
// Each trial takes the step h twice: as two RK4 half steps and as one RK4
// full step. Their difference estimates the error of the full step; a trial
// whose largest difference exceeds maxTruncationError is retried with a
// smaller h (0.9 h errmax^-0.25) until maxIterations trials were made or h
// reached minStep; the accepted state is the full-step result corrected by
// a fifteenth of the difference (local extrapolation, fifth order). The next
// step grows as 0.9 h errmax^-0.2 (fourfold below errmax 0.0006), at most
// maxStep and never below minStep, and is shortened to land on the next
// display time. A step too small to move simTime stops the run as failed,
// and so does a step whose error is still not finite after its last trial
// (the states then stay at the step's start).
//
// Ten evaluations per trial (3 + 1 + 3 for the half steps, 3 for the full
// step). Block memories (crossing detectors, unit delays, sample-and-holds,
// time delays) are saved at the start of the step and restored before each
// pass, so a retried attempt leaves no trace in them.
//
// Wrong choice for stiff systems (the step collapses to the stability
// limit), for diagrams with frequent discontinuities (each one costs
// several rejected trials) and when display points are dense compared with
// the dynamics (the step cannot grow beyond the display interval).
#include <cmath>
#include <cstdio>

#include "engine/engine_hooks.h"
#include "engine/integration_methods.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

constexpr double kSafety = 0.9;
constexpr double kShrinkExponent = -0.25;
constexpr double kGrowExponent = -0.2;
constexpr double kGrowFourfoldBelow = 0.0006;
constexpr double kCorrectionDivisor = 15.0;
constexpr double kSmallestEventStep = 1e-7;

struct Rk5Scratch {
    double largestDifference = 0.0;
    bool stateNotFinite = false;   // a corrected state overflowed
};

Rk5Scratch& scratch() {
    static Rk5Scratch s;
    return s;
}

void keepHalfStepResult(Node* block, IntegrationRecord& rec) { rec.delta = block->out.v.d; }

void measureDifference(Node* block, IntegrationRecord& rec) {
    rec.delta -= block->out.v.d;
    scratch().largestDifference = largerError(scratch().largestDifference, rec.delta);
}

// delta = half-step result - full-step result, and x the full-step result:
// the two-half-step result plus a fifteenth of the difference.
void correct(Node* block, IntegrationRecord& rec) {
    block->out.v.d += rec.delta + rec.delta / kCorrectionDivisor;
    rec.startState = block->out.v.d;
    scratch().stateNotFinite |= !std::isfinite(block->out.v.d);
}

void restartFromSaved() {
    restoreTrialBlockMemories();
    forEachStateBlock(returnToStepStart);
}

bool eventAnnouncesOtherStep(double h) {
    const RunState& run = runState();
    return run.eventStepValid && run.eventStep > kSmallestEventStep && std::fabs(run.eventStep - h) > kSmallestEventStep;
}

// No trial gave a finite error (or the corrected state overflowed): the
// states go back to the start of the step, time does not advance, and the
// run ends with this step as failed, so nothing that is not a number is
// recorded or carried on.
void failStep(double t0) {
    RunState& run = runState();
    restartFromSaved();
    run.simTime = t0;
    run.eventStepValid = false;
    simSettings().stepSize = 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "Adaptive Runge Kutta step failed at time = %g: its error is not finite", t0);
    endRunForMethodFailure(text);
}

}  // namespace

void adaptiveRK5Step() {
    RunState& run = runState();
    SimSettings& s = simSettings();
    forEachStateBlock(saveStepStart);
    saveTrialBlockMemories();
    double h = run.hNext;
    adaptiveState().integTime = run.simTime;
    const double t0 = run.simTime;
    const int trials = s.maxIterations > 0 ? s.maxIterations : 1;
    double errmax = 0.0;
    for (int i = 0;; ++i) {
        ++integrationCounters().trials;
        rk4Advance(0.5 * h);
        run.simTime = t0 + 0.5 * h;
        {
            StageClock clock;
            s.stepSize = 0.5 * h;
            evaluateStage();
        }
        rk4Advance(0.5 * h);
        run.simTime = t0;
        forEachStateBlock(keepHalfStepResult);
        restartFromSaved();
        rk4Advance(h);
        scratch().largestDifference = 0.0;
        forEachStateBlock(measureDifference);
        errmax = scratch().largestDifference / s.maxTruncationError;
        if (eventAnnouncesOtherStep(h)) {
            // Landing on an event does not use up a trial; it happens once.
            h = run.eventStep;
            run.eventStepValid = false;
            --i;
        } else if (errmax > 1.0 && h > s.minStep && i + 1 < trials) {
            h = std::fmax(kSafety * h * std::pow(errmax, kShrinkExponent), s.minStep);
        } else {
            break;
        }
        forEachStateBlock(keepHalfStepResult);
        restartFromSaved();
    }
    if (!std::isfinite(errmax)) {
        failStep(t0);
        return;
    }
    adaptiveState().integTime += h;
    double hNext;
    if (errmax > kGrowFourfoldBelow) {
        hNext = kSafety * h * std::pow(errmax, kGrowExponent);
    } else if (run.useBaseStepNext) {
        run.useBaseStepNext = false;
        hNext = run.baseStep;
    } else {
        hNext = 4.0 * h;
    }
    // A huge error must not shrink the next step below minStep: the steps
    // would fall towards 0 and time would stop advancing.
    if (!(hNext >= s.minStep)) hNext = s.minStep;
    run.hNext = limitNextStep(hNext, h);
    scratch().stateNotFinite = false;
    forEachStateBlock(correct);
    if (scratch().stateNotFinite) {
        failStep(t0);
        return;
    }
    run.eventStepValid = false;
    s.stepSize = h;
    if (run.simTime + h == run.simTime || !(h > 0.0))
        stopRunForMethodFailure("Adaptive Runge Kutta step size underflow");
}

}  // namespace dvx
