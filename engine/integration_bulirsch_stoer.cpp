// Adaptive Bulirsch-Stoer (175): modified midpoint sequences over one step
// h with 2, 4, 6, 8, 12, ... 96 substeps, extrapolated to substep 0 by
// rational functions of (h/n)^2 over the current and up to six previous
// rows. A row from the fourth on whose last correction is within
// maxTruncationError is accepted (a NaN or infinite correction never is); the next step grows when few rows were
// needed (24/n of h; 1.2 at row 6, 0.95 at row 7). When all eleven rows
// fail, h is divided by 16 and the rows start again; a step too small to
// move simTime ends the run with "Bulirsh Stoer step size underflow", as a
// failed run.
//
// n evaluations per row, at least 2 + 4 + 6 + 8 = 20 before the first
// acceptance test, so the method pays off only with long steps: it is the
// most efficient choice for smooth diagrams at tight tolerances. Wrong
// choice for derivatives with jumps or kinks (no row converges and the step
// collapses), for stiff systems, and for diagrams with clocked blocks or
// dense display points that keep the step short.
#include <cmath>

#include "dravex.h"
#include "engine/engine_hooks.h"
#include "engine/integration_methods.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

constexpr int kRows = 11;
constexpr int kSubsteps[kRows] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96};
constexpr int kExtrapolationPoints = 7;   // the current row and 6 previous
constexpr int kFirstTestedRow = 3;
constexpr double kFactorAtRow7 = 0.95;
constexpr double kFactorAtRow6 = 1.2;
constexpr double kGrowthSubsteps = 24.0;
constexpr double kReduction = 0.0625;
constexpr double kSmallestEventStep = 1e-7;

struct BulirschStoerState {
    double g = 0.0;                // substep of the current midpoint sequence
    int row = 0;                   // row being extrapolated
    double abscissa[kRows] = {};   // (h/n)^2 of every row so far
    double largestCorrection = 0.0;
    bool halted = false;           // the step underflowed: the run is ending
};

BulirschStoerState& bs() {
    static BulirschStoerState s;
    return s;
}

// Modified midpoint: first substep, the leapfrog substeps, the end average.
void firstSubstep(Node* block, IntegrationRecord& rec) {
    rec.startState = block->out.v.d;
    block->out.v.d = rec.startState + bs().g * derivativeOf(block);
}

void leapfrog(Node* block, IntegrationRecord& rec) {
    const double next = rec.startState + 2.0 * bs().g * derivativeOf(block);
    rec.startState = block->out.v.d;
    block->out.v.d = next;
}

void endAverage(Node* block, IntegrationRecord& rec) {
    block->out.v.d = 0.5 * (rec.startState + block->out.v.d + bs().g * derivativeOf(block));
}

void modifiedMidpoint(double h, int n) {
    StageClock clock;
    const double g = h / n;
    bs().g = g;
    simSettings().stepSize = g;
    RunState& run = runState();
    forEachStateBlock(firstSubstep);
    run.simTime = clock.startTime() + g;
    evaluateStage();
    for (int k = 1; k < n; ++k) {
        forEachStateBlock(leapfrog);
        run.simTime = clock.startTime() + (k + 1) * g;
        evaluateStage();
    }
    forEachStateBlock(endAverage);
}

// Rational extrapolation of this block's midpoint results to substep 0.
// table[0..m-1] holds the differences of the previous rows; the result goes
// to `extrapolated`, the last correction to `delta`.
void extrapolate(Node* block, IntegrationRecord& rec) {
    BulirschStoerState& st = bs();
    const int row = st.row;
    const double estimate = block->out.v.d;
    if (row == 0) {
        rec.extrapolated = estimate;
        rec.table[0] = estimate;
        rec.delta = estimate;
        return;
    }
    const int points = row + 1 < kExtrapolationPoints ? row + 1 : kExtrapolationPoints;
    double result = estimate;
    double v = rec.table[0];
    double c = estimate;
    double correction = 0.0;
    rec.table[0] = estimate;
    for (int k = 1; k < points; ++k) {
        const double ratio = st.abscissa[row - k] / st.abscissa[row];
        const double b1 = ratio * v;
        double b = b1 - c;
        if (b != 0.0) {
            b = (c - v) / b;
            correction = c * b;
            c = b1 * b;
        } else {
            correction = v;
        }
        if (k + 1 < points) v = rec.table[k];
        rec.table[k] = correction;
        result += correction;
    }
    rec.delta = correction;
    rec.extrapolated = result;
}

void measureCorrection(Node*, IntegrationRecord& rec) {
    bs().largestCorrection = largerError(bs().largestCorrection, rec.delta);
    // A row whose extrapolation overflowed is no result, whatever its last
    // correction says.
    if (!std::isfinite(rec.extrapolated)) bs().largestCorrection = largerError(0.0, rec.extrapolated);
}

void takeExtrapolated(Node* block, IntegrationRecord& rec) {
    block->out.v.d = rec.extrapolated;
    rec.startState = rec.extrapolated;
}

bool eventAnnouncesOtherStep(double h) {
    const RunState& run = runState();
    return run.eventStepValid && run.eventStep > kSmallestEventStep && std::fabs(run.eventStep - h) > kSmallestEventStep;
}

double nextStepAfterRow(int row, double h) {
    RunState& run = runState();
    if (run.useBaseStepNext) {
        run.useBaseStepNext = false;
        return run.baseStep;
    }
    if (row == 7) return h * kFactorAtRow7;
    if (row == 6) return h * kFactorAtRow6;
    return h * kGrowthSubsteps / kSubsteps[row];
}

// One attempt at h over the rows; true when a row was accepted. An event
// that asks for another step sets `h` to it and returns false at once.
bool tryRows(double& h, bool& restart) {
    RunState& run = runState();
    const SimSettings& s = simSettings();
    BulirschStoerState& st = bs();
    restart = false;
    for (int i = 0; i < kRows; ++i) {
        const int n = kSubsteps[i];
        restoreTrialBlockMemories();
        forEachStateBlock(returnToStepStart);
        modifiedMidpoint(h, n);
        ++integrationCounters().trials;
        st.row = i;
        st.abscissa[i] = (h / n) * (h / n);
        forEachStateBlock(extrapolate);
        if (i < kFirstTestedRow) continue;
        st.largestCorrection = 0.0;
        forEachStateBlock(measureCorrection);
        if (eventAnnouncesOtherStep(h)) {
            h = run.eventStep;
            run.eventStepValid = false;
            restart = true;
            return false;
        }
        if (st.largestCorrection / s.maxTruncationError >= 1.0) continue;
        run.hNext = limitNextStep(nextStepAfterRow(i, h), h);
        forEachStateBlock(takeExtrapolated);
        run.eventStepValid = false;
        adaptiveState().integTime += h;
        return true;
    }
    return false;
}

}  // namespace

void bulirschStoerRunStart() { bs() = BulirschStoerState{}; }

void bulirschStoerStep() {
    RunState& run = runState();
    if (bs().halted) return;   // underflow reported; the run halts
    forEachStateBlock(saveStepStart);
    saveTrialBlockMemories();
    double h = run.hNext;
    adaptiveState().integTime = run.simTime;
    for (;;) {
        bool restart = false;
        if (tryRows(h, restart)) break;
        if (restart) continue;
        h *= kReduction;
        if (run.simTime + h == run.simTime) {
            restoreTrialBlockMemories();
            forEachStateBlock(returnToStepStart);
            bs().halted = true;
            stopRunForMethodFailure("Bulirsh Stoer step size underflow");
            return;
        }
    }
    simSettings().stepSize = h;
}

}  // namespace dvx
