// Errors of the mathematics library during block evaluation.
//
// The C library here has no error hook, so each library call a block makes
// is watched. Every error the library can report leaves a non-finite result
// (a NaN for a domain error, an infinity for a singularity or an overflow),
// so the normal path costs one finiteness test. Only a non-finite result
// (rare: an error, or an infinite or NaN argument) makes the call again with
// the floating-point exception flags cleared before and tested after, which
// tells an error from a non-finite argument passed through and gives its
// class: FE_INVALID is a domain error (square root of a negative number, a
// negative base with a fractional exponent), FE_DIVBYZERO a singularity
// (logarithm of 0, 0 to a negative power), FE_OVERFLOW an overflow (exp,
// cosh, sinh, pow). Underflow and inexact results are not errors. (Clearing
// and testing the flags around every call would cost far more than most of
// the calls themselves.) On an error the block being evaluated and
// its compounds are highlighted and "%s error in %s(%g)" is shown in the
// Abort/Retry/Ignore box, every time it happens; the result the library
// substituted (an infinity or a NaN) is used. Nothing is formatted unless an
// error happened.
#pragma once

#include <cfenv>
#include <cmath>

#include "model/node.h"

namespace dvx {

enum class MathErrorKind {
    none,
    domain,
    singularity,
    overflow,
    partialPrecisionLoss,
    other,
};

// "Domain", "Singularity", "Overflow", "Partial precision loss" or "Math".
const char* mathErrorKindText(MathErrorKind kind);

// The error class of the raised exception flags (FE_* bits); `none` when no
// watched flag is raised.
MathErrorKind mathErrorKindOfFlags(int flags);

// The watched flags.
constexpr int kWatchedMathFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Shows the math error report for `block`: highlight with compounds, note the
// block error for the run, and "%s error in %s(%g)" through _DEBMSG (Abort
// unwinds to the recovery point).
void reportMathError(Node* block, MathErrorKind kind, const char* function, double argument);

// Keeps the compiler from moving the computation of `v` past the flag test
// (the flag calls are opaque to it, an operation on a register is not).
inline void pinValue(double& v) { asm volatile("" : "+m"(v)); }

// Makes the call `fn` again with the exception flags cleared before and
// tested after, and reports an error it raises. The slow path of
// watchedMath.
template <class Fn>
[[gnu::noinline]] double recheckMathCall(Node* block, const char* function, double argument,
                                         Fn& fn) {
    std::feclearexcept(kWatchedMathFlags);
    double result = fn();
    pinValue(result);
    if (int raised = std::fetestexcept(kWatchedMathFlags))
        reportMathError(block, mathErrorKindOfFlags(raised), function, argument);
    return result;
}

// Calls `fn` (a callable returning double) and returns its result; an error
// of the library (at `argument` of `function`) is reported for `block`.
template <class Fn>
inline double watchedMath(Node* block, const char* function, double argument, Fn&& fn) {
    const double result = fn();
    if (std::isfinite(result)) [[likely]]
        return result;
    return recheckMathCall(block, function, argument, fn);
}

}  // namespace dvx
