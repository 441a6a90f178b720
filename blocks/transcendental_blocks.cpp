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
#include "engine/compiled_run.h"
#include "engine/execution_lists.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {
namespace {

// Largest argument of sin and cos: beyond it the reduction of the argument
// loses too much precision to mean anything.
constexpr double kTrigLimit = 2147130000.0;

void evaluateAcos(Node* b) {
    const double x = readInput(b, 1);
    if (!(x >= -1.0 && x <= 1.0)) {
        reportBlockError(b, "Domain error in arc cos");
        return;
    }
    setOutput(b, std::acos(x));
}

void evaluateAsin(Node* b) {
    const double x = readInput(b, 1);
    if (!(x >= -1.0 && x <= 1.0)) {
        reportBlockError(b, "Domain error in arc sin");
        return;
    }
    setOutput(b, std::asin(x));
}

// Input 1 is the ordinate, input 2 the abscissa.
void evaluateAtan2(Node* b) {
    const double y = readInput(b, 1);
    const double x = readInput(b, 2);
    setOutput(b, (y == 0.0 && x == 0.0) ? 0.0 : std::atan2(y, x));
}

// The library's jn recurs over every order up to n: beyond this order an
// evaluation would take seconds.
constexpr int kLargestBesselOrder = 10000;

// J_n(x) with n = "Order" truncated toward zero. Beyond the largest order,
// |J_n(x)| < 1e-1900 while |x| < |n| / 2 (it underflows to 0, which is
// what the output becomes); any other argument is a block error.
void evaluateBessel(Node* b) {
    const double x = readInput(b, 1);
    const int n = static_cast<int>(truncToInt32(b->params[0]));
    const double order = std::fabs(static_cast<double>(n));
    if (order > kLargestBesselOrder) {
        if (std::fabs(x) < 0.5 * order) {
            setOutput(b, 0.0);
        } else {
            char text[96];
            std::snprintf(text, sizeof text, "Bessel order %d too large for the argument %g", n, x);
            reportBlockError(b, text);
        }
        return;
    }
    setOutput(b, watchedMath(b, "jn", x, [&] { return ::jn(n, x); }));
}

void evaluateCos(Node* b) {
    const double x = readInput(b, 1);
    if (!(std::fabs(x) <= kTrigLimit)) {
        reportBlockError(b, "Domain error in cos");
        return;
    }
    setOutput(b, std::cos(x));
}

void evaluateSinusoid(Node* b) {
    const double* p = b->params;
    const double arg = (runState().simTime - p[0]) * p[1];
    setOutput(b, watchedMath(b, "sin", arg, [&] { return std::sin(arg); }) * p[2]);
}

void evaluateSin(Node* b) {
    if (b->kind == kKindSinusoid && b->inputs.curSize == 0) {
        evaluateSinusoid(b);
        return;
    }
    const double x = readInput(b, 1);
    if (!(std::fabs(x) <= kTrigLimit)) {
        reportBlockError(b, "Domain error in sin");
        return;
    }
    setOutput(b, std::sin(x));
}

void evaluateCosh(Node* b) {
    const double x = readInput(b, 1);
    setOutput(b, watchedMath(b, "cosh", x, [&] { return std::cosh(x); }));
}

void evaluateSinh(Node* b) {
    const double x = readInput(b, 1);
    setOutput(b, watchedMath(b, "sinh", x, [&] { return std::sinh(x); }));
}

void evaluateTanh(Node* b) {
    const double x = readInput(b, 1);
    setOutput(b, watchedMath(b, "tanh", x, [&] { return std::tanh(x); }));
}

void evaluateTan(Node* b) {
    const double x = readInput(b, 1);
    setOutput(b, watchedMath(b, "tan", x, [&] { return std::tan(x); }));
}

void evaluateExp(Node* b) {
    const double x = readInput(b, 1);
    setOutput(b, watchedMath(b, "exp", x, [&] { return std::exp(x); }));
}

// The logarithm of 0 is not a block error: the library reports it as a
// singularity and gives minus infinity.
void evaluateLn(Node* b) {
    const double x = readInput(b, 1);
    if (!(x >= 0.0)) {
        reportBlockError(b, "Domain error in natural log");
        return;
    }
    setOutput(b, watchedMath(b, "log", x, [&] { return std::log(x); }));
}

void evaluateLog10(Node* b) {
    const double x = readInput(b, 1);
    if (!(x >= 0.0)) {
        reportBlockError(b, "Domain error in log10");
        return;
    }
    setOutput(b, watchedMath(b, "log10", x, [&] { return std::log10(x); }));
}

void evaluateSqrt(Node* b) {
    const double x = readInput(b, 1);
    if (!(x >= 0.0)) {
        reportBlockError(b, "Negative arg to sqrt");
        return;
    }
    setOutput(b, std::sqrt(x));
}

// ---- Step-table and C forms --------------------------------------------------
//
// The sinusoid producer's step form is its routine with the block noted as
// the one being evaluated (as the table's fallback notes it: the library
// call may report). Its C form (engine/compiled_run.h) makes the same call
// with the same arithmetic; a result that is not finite runs the routine
// in its place, which gives the same value and makes the report.

void sinusoidStep(const CompiledBlock& e) {
    runState().currentBlock = e.block;
    evaluateSinusoid(e.block);
}

CompiledStep compileSinusoid(Node* b, CompiledBlock&) {
    const bool producer = b->blockType && b->blockType->evaluate == evaluateSin && b->kind == kKindSinusoid &&
                          b->inputs.curSize == 0 && b->params;
    return producer ? sinusoidStep : nullptr;
}

bool cFormSinusoid(const CompiledBlock& e, CFormText& c) {
    if (e.compiled != sinusoidStep) return false;
    const double* p = e.block->params;
    const std::string arg = "(" + c.time() + " - " + c.read(&p[0]) + ") * " + c.read(&p[1]);
    c.statement("{ const double r = sin(" + arg + "); if (isfinite(r)) " + c.output(e.block) + " = r * " +
                c.read(&p[2]) + "; else " + c.callBack() + "; }");
    return true;
}

// ---- The types ----------------------------------------------------------------

// atan2's two inputs are fixed.
constexpr ConnectorRules kFixedInputs{.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1};

constexpr BlockBehavior kAcos{.evaluate = evaluateAcos};
constexpr BlockBehavior kAsin{.evaluate = evaluateAsin};
constexpr BlockBehavior kAtan2{.evaluate = evaluateAtan2, .connectors = kFixedInputs};
constexpr BlockBehavior kBessel{.evaluate = evaluateBessel};
constexpr BlockBehavior kCos{.evaluate = evaluateCos};
constexpr BlockBehavior kCosh{.evaluate = evaluateCosh};
constexpr BlockBehavior kExp{.evaluate = evaluateExp};
constexpr BlockBehavior kLn{.evaluate = evaluateLn};
constexpr BlockBehavior kLog10{.evaluate = evaluateLog10};
constexpr BlockBehavior kSin{.evaluate = evaluateSin};
constexpr BlockBehavior kSinusoid{.evaluate = evaluateSin,
                                  .run = {.compile = compileSinusoid, .cForm = cFormSinusoid}};
constexpr BlockBehavior kSinh{.evaluate = evaluateSinh};
constexpr BlockBehavior kSqrt{.evaluate = evaluateSqrt};
constexpr BlockBehavior kTan{.evaluate = evaluateTan};
constexpr BlockBehavior kTanh{.evaluate = evaluateTanh};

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
