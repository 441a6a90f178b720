// Arithmetic blocks: 1/X, -X, *, /, abs, gain, pow, sign, summingJunction.
// Outputs are doubles; x is input 1, y input 2 (readInput).
#include <cmath>

#include "blocks/block_params.h"
#include "blocks/block_routines.h"
#include "blocks/catalogue.h"
#include "blocks/math_errors.h"
#include "blocks/read_input.h"

namespace dvx {
namespace {

constexpr const char* kDivideByZero = "Divide by zero";

void evaluateReciprocal(Node* b) {
    const double x = readInput(b, 1);
    if (x == 0.0) {
        reportBlockError(b, kDivideByZero);
        return;
    }
    setOutput(b, 1.0 / x);
}

void evaluateNegate(Node* b) { setOutput(b, -readInput(b, 1)); }

// Product of the connected inputs; an unconnected input is skipped.
void evaluateProduct(Node* b) {
    double product = 1.0;
    const List& in = b->inSignals;
    for (int i = 0; i < in.curSize; ++i)
        if (const auto* e = static_cast<const SigElem*>(in.items[i])) product *= sigValue(e);
    setOutput(b, product);
}

void evaluateDivide(Node* b) {
    const double x = readInput(b, 1);
    const double y = readInput(b, 2);
    if (y == 0.0) {
        reportBlockError(b, kDivideByZero);
        return;
    }
    setOutput(b, x / y);
}

void evaluateAbs(Node* b) { setOutput(b, std::fabs(readInput(b, 1))); }

void evaluateGain(Node* b) { setOutput(b, b->params[0] * readInput(b, 1)); }

// The exponent is input 2 when the block has a second input connector,
// otherwise the "Exponent" parameter; 0 to the power 0 is 1.
void evaluatePow(Node* b) {
    const double base = readInput(b, 1);
    const double exponent = b->inputs.curSize > 1 ? readInput(b, 2) : b->params[0];
    if (base == 0.0 && exponent == 0.0) {
        setOutput(b, 1.0);
        return;
    }
    setOutput(b, watchedMath(b, "pow", base, [&] { return std::pow(base, exponent); }));
}

void evaluateSign(Node* b) {
    const double x = readInput(b, 1);
    setOutput(b, x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0));
}

// Sum of the connected inputs; one whose connector is labelled '-' is
// subtracted.
void evaluateSummingJunction(Node* b) {
    double sum = 0.0;
    const List& in = b->inSignals;
    const int n = in.curSize < b->inputs.curSize ? in.curSize : b->inputs.curSize;
    for (int i = 0; i < n; ++i) {
        const auto* e = static_cast<const SigElem*>(in.items[i]);
        if (!e) continue;
        const auto* w = static_cast<const Wart*>(b->inputs.items[i]);
        if (w && w->label == '-')
            sum -= sigValue(e);
        else
            sum += sigValue(e);
    }
    setOutput(b, sum);
}

}  // namespace

void registerArithmeticRoutines() {
    setEvaluate("1/X", evaluateReciprocal);
    setEvaluate("-X", evaluateNegate);
    setEvaluate("*", evaluateProduct);
    setEvaluate("/", evaluateDivide);
    setEvaluate("abs", evaluateAbs);
    setEvaluate("gain", evaluateGain);
    setEvaluate("pow", evaluatePow);
    setEvaluate("sign", evaluateSign);
    setEvaluate("summingJunction", evaluateSummingJunction);
}

}  // namespace dvx
