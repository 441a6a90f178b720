// The pulse train: nearest-evaluation firing and the time-event proposals
// of event mode.
#include "blocks/pulse_train.h"

#include <cmath>

#include "blocks/block_routines.h"
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {
namespace {

// Smallest step length proposed; shorter ones count as "at the pulse".
constexpr double kSmallestEventStep = 1e-7;

}  // namespace

double nearestOffset(double a, double b) {
    const double c = std::fmod(a, b);
    const double other = std::fabs(c) - std::fabs(b);
    return std::fabs(c) <= std::fabs(other) ? c : other;
}

bool pulseTrainEventMode() {
    const int method = simSettings().method;
    return executionLists().stateBlocks.curSize > 0 &&
           (method == kMethodAdaptiveRK5 || method == kMethodBulirschStoer ||
            method == kMethodBackwardEuler);
}

void evaluatePulseTrain(Node* b) {
    const int connectors = b->inputs.curSize;
    const double delay = connectors >= 1 ? readInput(b, 1) : b->params[0];
    const double period = connectors >= 2 ? readInput(b, 2) : b->params[1];
    const double h = simSettings().stepSize;
    const double t = runState().simTime;

    setLogicOutput(b, 0);
    double w = h;
    const double d = t - delay;
    if (d < simSettings().startTime - w) return;
    if (period < h) {
        reportBlockError(b, "PulseTrain interval smaller than simulation step size");
        setLogicOutput(b, 1);
        return;
    }
    if (period == h) w = h * 0.999999;

    // Fire only at the evaluation nearest the pulse instant: on a tie with
    // the previous step that one has fired, on a tie with the next this one
    // fires.
    const double g = nearestOffset(d, period);
    if (!(std::fabs(g) < std::fabs(nearestOffset(d - w, period)) &&
          std::fabs(g) <= std::fabs(nearestOffset(d + w, period))))
        return;

    if (!pulseTrainEventMode()) {
        setLogicOutput(b, 1);
        return;
    }

    RunState& run = runState();
    const double pulse = t - g;
    if (pulse > run.nextDisplayTime) {
        if (!run.eventPending || pulse < run.eventTime) run.eventTime = pulse;
        run.eventPending = true;
        return;
    }
    double s = -nearestOffset(adaptiveState().integTime - delay, period);
    if (s < kSmallestEventStep) s = 0.0;
    if (!run.eventStepValid || s < run.eventStep) run.eventStep = s;
    run.eventStepValid = true;
    if (s > 0.0) return;
    setLogicOutput(b, 1);
}

namespace {

// A second input, once added, gates the train.
constexpr BlockBehavior kPulseTrain{
    .evaluate = evaluatePulseTrain,
    .connectors = {.ownConnectorRules = true, .inputLimit = 2, .inputMinimum = 0},
    .face = {FaceSize::icon, "pulseTrain"}, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerPulseTrainRoutines() { registerBlockBehavior("pulseTrain", kPulseTrain); }

}  // namespace dvx
