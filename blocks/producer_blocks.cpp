// Signal producers: const, slider, button, ramp, step, parabola, realTime,
// gaussian and noise. (sinusoid is served by the sin routine,
// transcendental_blocks.cpp; pulseTrain is pulse_train.cpp.)
//
// Time comes from the run state: t is the simulation time, the start time
// and the step from the settings; p1, p2, p3 are the working parameters.
#include <cmath>

#include "blocks/block_routines.h"
#include "blocks/math_errors.h"
#include "blocks/random_generator.h"
#include "engine/engine_hooks.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/wall_clock.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"

namespace dvx {
namespace {

double simTime() { return runState().simTime; }
double startTime() { return simSettings().startTime; }

void evaluateConst(Node* b) { setOutput(b, b->params[0]); }

// "Current Value"; the block's slider control changes it.
void evaluateSlider(Node* b) { setOutput(b, b->params[0]); }

// 1 while the button is on (its highlighted flag), else 0.
void evaluateButton(Node* b) { setLogicOutput(b, (b->flags & kNodeHighlighted) ? 1 : 0); }

// (t - delay) x slope, also before the delay.
void evaluateRamp(Node* b) { setOutput(b, (simTime() - b->params[0]) * b->params[1]); }

// The amplitude once t - start time - delay >= 0, else 0.
void evaluateStep(Node* b) {
    setOutput(b, simTime() - startTime() - b->params[0] >= 0.0 ? b->params[1] : 0.0);
}

// (t - delay)^2 x rate, also before the delay. The square is d x d, which
// is what an optimising compiler makes of pow(d, 2) (the library's pow may
// differ in the last bit), so that every build and the C form compute the
// same; its overflow is reported as pow's.
void evaluateParabola(Node* b) {
    const double d = simTime() - b->params[0];
    setOutput(b, watchedMath(b, "pow", d, [&] { return d * d; }) * b->params[1]);
}

// Milliseconds since the run's start tick on the run loop's clock.
void evaluateRealTime(Node* b) {
    setOutput(b, static_cast<double>(millisecondClock() - runState().msStart));
}

// Mean + deviation x (sum of 12 uniform draws in 0..1, less 6).
void evaluateGaussian(Node* b) {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += drawRandom() / static_cast<double>(kRandomMax);
    setOutput(b, b->params[0] + b->params[1] * (sum - 6.0));
}

// A new uniform sample in 0..1 once per output interval after the delay;
// the time of the last sample is kept in the auxiliary element. Evaluations
// within an interval (integration stages) see the same value.
void evaluateNoise(Node* b) {
    const double t = simTime();
    if (t - b->params[0] < startTime()) return;
    if (t < b->aux.v.d + 0.999 * runState().baseStep) return;
    b->aux.v.d = t;
    setOutput(b, drawRandom() / static_cast<double>(kRandomMax));
}

// Run start of noise: only the time of the last sample is reset, so the
// output keeps the previous run's last value until the first new sample.
void noiseRunStart(Node* b) { b->aux.v.d = startTime(); }

// ---- C forms (model/catalogue/c_form.h) ------------------------------------------
//
// Ramp, step and parabola write the short forms for their default
// parameters where those stay fixed (t - 0 is t, t x 1 is t). An embedded
// model lists the ramp's slope, the step's amplitude and the parabola's
// rate before their delay (the order its parameter list has always had).

void constC(CFormWriter& c) { c << CParam{0}; }

void rampC(CFormWriter& c) {
    if (c.fixedAt(0, 0.0) && c.fixedAt(1, 1.0))
        c << CTime{};
    else {
        c.noteParam(1);
        c << "((" << CTime{} << "-" << CParam{0} << ")*" << CParam{1} << ")";
    }
}

void stepC(CFormWriter& c) {
    if (c.fixedAt(0, 0.0) && c.fixedAt(1, 1.0))
        c << "1";
    else {
        c.noteParam(1);
        c << "((" << CTime{} << "-" << CStart{} << "-" << CParam{0} << ")>=0.?" << CParam{1} << ":0.)";
    }
}

// The square is the routine's d x d, watched as the routine watches it.
void parabolaC(CFormWriter& c) {
    if (c.fixedAt(0, 0.0) && c.fixedAt(1, 1.0)) {
        c << "(T*T)";
        return;
    }
    c.noteParam(1);
    c << "(" << CWatch{} << "(" << CTime{} << "-" << CParam{0} << ")*(" << CTime{} << "-" << CParam{0} << ")"
      << CEndWatch{} << "*" << CParam{1} << ")";
}

// ---- The types ----------------------------------------------------------------

constexpr BlockBehavior kConst{
    .evaluate = evaluateConst,
    .cForm = {constC, evaluatesBy<evaluateConst>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kSlider{
    .evaluate = evaluateSlider,
    .cForm = {constC, evaluatesBy<evaluateSlider>},
    .face = {FaceSize::slider, "slider"},
    .dialog = BlockDialog::changeParameters,
    .widget = BlockWidget::slider,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kButton{
    .evaluate = evaluateButton,
    .face = kLabelFace,
    .dialog = BlockDialog::toggleButton,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kRamp{
    .evaluate = evaluateRamp,
    .cForm = {rampC, evaluatesBy<evaluateRamp>},
    .face = {FaceSize::icon, "ramp"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kStep{
    .evaluate = evaluateStep,
    .cForm = {stepC, evaluatesBy<evaluateStep>},
    .face = {FaceSize::icon, "step"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kParabola{
    .evaluate = evaluateParabola,
    .cForm = {parabolaC, evaluatesBy<evaluateParabola>},
    .face = {FaceSize::icon, "parabola"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kRealTime{
    .evaluate = evaluateRealTime,
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kGaussian{
    .evaluate = evaluateGaussian,
    .face = {FaceSize::icon, "gaussian"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kNoise{
    .evaluate = evaluateNoise,
    .run = {.runStart = noiseRunStart},
    .face = {FaceSize::icon, "noise"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerProducerRoutines() {
    registerBlockBehavior("const", kConst);
    registerBlockBehavior("slider", kSlider);
    registerBlockBehavior("button", kButton);
    registerBlockBehavior("ramp", kRamp);
    registerBlockBehavior("step", kStep);
    registerBlockBehavior("parabola", kParabola);
    registerBlockBehavior("realTime", kRealTime);
    registerBlockBehavior("gaussian", kGaussian);
    registerBlockBehavior("noise", kNoise);
    engineHooks().seedRandom = seedRandomGenerator;
}

}  // namespace dvx
