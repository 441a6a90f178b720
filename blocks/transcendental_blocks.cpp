// Transcendental blocks: acos, asin, atan2, bessel, cos, cosh, exp, ln,
// log10, sin, sinh, sqrt, tan, tanh. x is input 1.
//
// Arguments outside a function's domain that the block checks itself are
// block errors (output unchanged). Library calls that can still fail are
// watched (math_errors.h): "%s error in %s(%g)" names the library function.
// The sin routine also serves the sinusoid producer: a block of kind 28
// without input connectors computes sin((t - delay) * frequency) * amplitude.
#include <math.h>

#include <cmath>
#include <cstdio>

#include "blocks/block_routines.h"
#include "blocks/math_errors.h"
#include "engine/block_run_view.h"
#include "engine/compiled_run.h"
#include "engine/execution_lists.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"

namespace dvx {
namespace {

// Largest argument of sin and cos: beyond it the reduction of the argument
// loses too much precision to mean anything.
constexpr double kTrigLimit = 2147130000.0;

void viewAcos(const BlockRunView& v) {
    const double x = v.read(1);
    if (!(x >= -1.0 && x <= 1.0)) {
        reportBlockError(v.block, "Domain error in arc cos");
        return;
    }
    v.set(std::acos(x));
}

void viewAsin(const BlockRunView& v) {
    const double x = v.read(1);
    if (!(x >= -1.0 && x <= 1.0)) {
        reportBlockError(v.block, "Domain error in arc sin");
        return;
    }
    v.set(std::asin(x));
}

// Input 1 is the ordinate, input 2 the abscissa.
void viewAtan2(const BlockRunView& v) {
    const double y = v.read(1);
    const double x = v.read(2);
    v.set((y == 0.0 && x == 0.0) ? 0.0 : std::atan2(y, x));
}

// The library's jn recurs over every order up to n: beyond this order an
// evaluation would take seconds.
constexpr int kLargestBesselOrder = 10000;

// J_n(x) with n = "Order" truncated toward zero. Beyond the largest order,
// |J_n(x)| < 1e-1900 while |x| < |n| / 2 (it underflows to 0, which is
// what the output becomes); any other argument is a block error.
void viewBessel(const BlockRunView& v) {
    const double x = v.read(1);
    const int n = static_cast<int>(truncToInt32(v.params[0]));
    const double order = std::fabs(static_cast<double>(n));
    if (order > kLargestBesselOrder) {
        if (std::fabs(x) < 0.5 * order) {
            v.set(0.0);
        } else {
            char text[96];
            std::snprintf(text, sizeof text, "Bessel order %d too large for the argument %g", n, x);
            reportBlockError(v.block, text);
        }
        return;
    }
    v.set(watchedMath(v.block, "jn", x, [&] { return ::jn(n, x); }));
}

void viewCos(const BlockRunView& v) {
    const double x = v.read(1);
    if (!(std::fabs(x) <= kTrigLimit)) {
        reportBlockError(v.block, "Domain error in cos");
        return;
    }
    v.set(std::cos(x));
}

void viewSinusoid(const BlockRunView& v) {
    const double* p = v.params;
    const double arg = (runState().simTime - p[0]) * p[1];
    v.set(watchedMath(v.block, "sin", arg, [&] { return std::sin(arg); }) * p[2]);
}

void viewSin(const BlockRunView& v) {
    if (v.block->kind == kKindSinusoid && v.block->inputs.curSize == 0) {
        viewSinusoid(v);
        return;
    }
    const double x = v.read(1);
    if (!(std::fabs(x) <= kTrigLimit)) {
        reportBlockError(v.block, "Domain error in sin");
        return;
    }
    v.set(std::sin(x));
}

void viewCosh(const BlockRunView& v) {
    const double x = v.read(1);
    v.set(watchedMath(v.block, "cosh", x, [&] { return std::cosh(x); }));
}

void viewSinh(const BlockRunView& v) {
    const double x = v.read(1);
    v.set(watchedMath(v.block, "sinh", x, [&] { return std::sinh(x); }));
}

void viewTanh(const BlockRunView& v) {
    const double x = v.read(1);
    v.set(watchedMath(v.block, "tanh", x, [&] { return std::tanh(x); }));
}

void viewTan(const BlockRunView& v) {
    const double x = v.read(1);
    v.set(watchedMath(v.block, "tan", x, [&] { return std::tan(x); }));
}

void viewExp(const BlockRunView& v) {
    const double x = v.read(1);
    v.set(watchedMath(v.block, "exp", x, [&] { return std::exp(x); }));
}

// The logarithm of 0 is not a block error: the library reports it as a
// singularity and gives minus infinity.
void viewLn(const BlockRunView& v) {
    const double x = v.read(1);
    if (!(x >= 0.0)) {
        reportBlockError(v.block, "Domain error in natural log");
        return;
    }
    v.set(watchedMath(v.block, "log", x, [&] { return std::log(x); }));
}

void viewLog10(const BlockRunView& v) {
    const double x = v.read(1);
    if (!(x >= 0.0)) {
        reportBlockError(v.block, "Domain error in log10");
        return;
    }
    v.set(watchedMath(v.block, "log10", x, [&] { return std::log10(x); }));
}

void viewSqrt(const BlockRunView& v) {
    const double x = v.read(1);
    if (!(x >= 0.0)) {
        reportBlockError(v.block, "Negative arg to sqrt");
        return;
    }
    v.set(std::sqrt(x));
}

// ---- C forms (model/catalogue/c_form.h) ------------------------------------------
//
// The functions whose routine checks a domain call the run-time library's
// checked form (it holds the last output and reports the block, as the
// routine does); the others call the C library, watched where the routine
// watches the call.

template <const char* name>
void checkedC(CFormWriter& c) {
    c << " " << name << "(" << CIn{1} << ", " << CCheck{} << ")";
}

template <const char* name>
void watchedC(CFormWriter& c) {
    c << " " << CWatch{} << name << "(" << CInputs{", "} << CParams{} << ")" << CEndWatch{};
}

constexpr char kSqrtC[] = "cgenSqrt";
constexpr char kLnC[] = "cgenLn";
constexpr char kLog10C[] = "cgenLog10";
constexpr char kAsinC[] = "cgenAsin";
constexpr char kAcosC[] = "cgenAcos";
constexpr char kSinC[] = "cgenSin";
constexpr char kCosC[] = "cgenCos";
constexpr char kCoshC[] = "cosh";
constexpr char kSinhC[] = "sinh";
constexpr char kTanhC[] = "tanh";
constexpr char kTanC[] = "tan";
constexpr char kExpC[] = "exp";

void atan2C(CFormWriter& c) { c << " cgenAtan2(" << CInputs{", "} << CParams{} << ")"; }

// sin((t - delay) x frequency) x amplitude, with the short forms of a
// delay of 0, a frequency and an amplitude of 1 where they stay fixed.
void sinusoidC(CFormWriter& c) {
    c << CWatch{} << "sin(";
    if (!c.fixedAt(0, 0.0))
        c << "(" << CTime{} << "-" << CParam{0} << ")";
    else
        c << CTime{};
    if (!c.fixedAt(1, 1.0)) c << "*" << CParam{1};
    c << ")" << CEndWatch{};
    if (!c.fixedAt(2, 1.0)) c << "*" << CParam{2};
}

// The sin routine serves both: the sinusoid's form is its producer's.
bool sinusoidComputesRoutine(const Node* b) {
    return evaluatesBy<evaluateThroughView<viewSin>>(b) && b->kind == kKindSinusoid && b->inputs.curSize == 0;
}
bool sinComputesRoutine(const Node* b) { return evaluatesBy<evaluateThroughView<viewSin>>(b) && b->kind != kKindSinusoid; }

// ---- The sinusoid's step-table form ------------------------------------------
//
// The sinusoid producer's step form is its routine's arithmetic, written
// to the entry's output, with the block noted as the one being evaluated
// (as the table's fallback notes it: the library call may report). Its C form (engine/compiled_run.h) makes the same call
// with the same arithmetic; a result that is not finite runs the routine
// in its place, which gives the same value and makes the report.

void sinusoidStep(const CompiledBlock& e) {
    runState().currentBlock = e.block;
    const double* p = e.block->params;
    const double arg = (runState().simTime - p[0]) * p[1];
    *entryOutputValue(e) = watchedMath(e.block, "sin", arg, [&] { return std::sin(arg); }) * p[2];
}

CompiledStep compileSinusoid(Node* b, CompiledBlock&) {
    const bool producer = b->blockType && b->blockType->evaluate == evaluateThroughView<viewSin> &&
                          b->kind == kKindSinusoid && b->inputs.curSize == 0 && b->params;
    return producer ? sinusoidStep : nullptr;
}

bool cFormSinusoid(const CompiledBlock& e, CFormText& c) {
    if (e.compiled != sinusoidStep) return false;
    const double* p = e.block->params;
    const std::string arg = "(" + c.time() + " - " + c.read(&p[0]) + ") * " + c.read(&p[1]);
    c.statement("{ const double r = sin(" + arg + "); if (isfinite(r)) " + c.output(entryOutputValue(e)) + " = r * " +
                c.read(&p[2]) + "; else " + c.callBack() + "; }");
    return true;
}

// ---- The types ----------------------------------------------------------------

// atan2's two inputs are fixed.
constexpr ConnectorRules kFixedInputs{.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1};

constexpr BlockBehavior kAcos{
    .evaluate = evaluateThroughView<viewAcos>,
    .runView = viewAcos,
    .cForm = {checkedC<kAcosC>, evaluatesBy<evaluateThroughView<viewAcos>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kAsin{
    .evaluate = evaluateThroughView<viewAsin>,
    .runView = viewAsin,
    .cForm = {checkedC<kAsinC>, evaluatesBy<evaluateThroughView<viewAsin>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kAtan2{
    .evaluate = evaluateThroughView<viewAtan2>,
    .runView = viewAtan2,
    .connectors = kFixedInputs,
    .cForm = {atan2C, evaluatesBy<evaluateThroughView<viewAtan2>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kBessel{
    .evaluate = evaluateThroughView<viewBessel>,
    .runView = viewBessel,
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kCos{
    .evaluate = evaluateThroughView<viewCos>,
    .runView = viewCos,
    .cForm = {checkedC<kCosC>, evaluatesBy<evaluateThroughView<viewCos>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kCosh{
    .evaluate = evaluateThroughView<viewCosh>,
    .runView = viewCosh,
    .cForm = {watchedC<kCoshC>, evaluatesBy<evaluateThroughView<viewCosh>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kExp{
    .evaluate = evaluateThroughView<viewExp>,
    .runView = viewExp,
    .cForm = {watchedC<kExpC>, evaluatesBy<evaluateThroughView<viewExp>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kLn{
    .evaluate = evaluateThroughView<viewLn>,
    .runView = viewLn,
    .cForm = {checkedC<kLnC>, evaluatesBy<evaluateThroughView<viewLn>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kLog10{
    .evaluate = evaluateThroughView<viewLog10>,
    .runView = viewLog10,
    .cForm = {checkedC<kLog10C>, evaluatesBy<evaluateThroughView<viewLog10>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kSin{
    .evaluate = evaluateThroughView<viewSin>,
    .runView = viewSin,
    .cForm = {checkedC<kSinC>, sinComputesRoutine},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kSinusoid{
    .evaluate = evaluateThroughView<viewSin>,
    .runView = viewSin,
    .run = {.compile = compileSinusoid, .cForm = cFormSinusoid},
    .cForm = {sinusoidC, sinusoidComputesRoutine},
    .face = {FaceSize::icon, "sinusoid"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kSinh{
    .evaluate = evaluateThroughView<viewSinh>,
    .runView = viewSinh,
    .cForm = {watchedC<kSinhC>, evaluatesBy<evaluateThroughView<viewSinh>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kSqrt{
    .evaluate = evaluateThroughView<viewSqrt>,
    .runView = viewSqrt,
    .cForm = {checkedC<kSqrtC>, evaluatesBy<evaluateThroughView<viewSqrt>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kTan{
    .evaluate = evaluateThroughView<viewTan>,
    .runView = viewTan,
    .cForm = {watchedC<kTanC>, evaluatesBy<evaluateThroughView<viewTan>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kTanh{
    .evaluate = evaluateThroughView<viewTanh>,
    .runView = viewTanh,
    .cForm = {watchedC<kTanhC>, evaluatesBy<evaluateThroughView<viewTanh>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerTranscendentalRoutines() {
    registerBlockBehavior("acos", kAcos);
    registerBlockBehavior("asin", kAsin);
    registerBlockBehavior("atan2", kAtan2);
    registerBlockBehavior("bessel", kBessel);
    registerBlockBehavior("cos", kCos);
    registerBlockBehavior("cosh", kCosh);
    registerBlockBehavior("exp", kExp);
    registerBlockBehavior("ln", kLn);
    registerBlockBehavior("log10", kLog10);
    registerBlockBehavior("sin", kSin);
    registerBlockBehavior("sinusoid", kSinusoid);
    registerBlockBehavior("sinh", kSinh);
    registerBlockBehavior("sqrt", kSqrt);
    registerBlockBehavior("tan", kTan);
    registerBlockBehavior("tanh", kTanh);
}

}  // namespace dvx
