// Errors of the mathematics library during block evaluation.
//
// The C library here has no error hook, so each library call a block makes
// is watched through the floating-point exception flags: the flags are
// cleared before the call and tested after it. FE_INVALID is a domain error
// (square root of a negative number, a negative base with a fractional
// exponent), FE_DIVBYZERO a singularity (logarithm of 0, 0 to a negative
// power), FE_OVERFLOW an overflow (exp, cosh, sinh, pow). Underflow and
// inexact results are not errors. On an error the block being evaluated and
// its compounds are highlighted and "%s error in %s(%g)" is shown in the
// Abort/Retry/Ignore box, every time it happens; the result the library
// substituted (an infinity or a NaN) is used. Nothing is formatted unless an
// error happened.
#pragma once

#include <cfenv>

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

// Keeps the compiler from moving a computation of `v` across the flag
// clearing and testing (the flag calls are opaque to it, the operation on a
// register is not).
inline void pinValue(double& v) { asm volatile("" : "+m"(v)); }

// Calls `fn` (a callable returning double) with the library's flags
// watched; reports an error of `function` at `argument` for `block`.
template <class Fn>
inline double watchedMath(Node* block, const char* function, double argument, Fn&& fn) {
    std::feclearexcept(kWatchedMathFlags);
    pinValue(argument);
    double result = fn();
    pinValue(result);
    if (int raised = std::fetestexcept(kWatchedMathFlags))
        reportMathError(block, mathErrorKindOfFlags(raised), function, argument);
    return result;
}

}  // namespace dvx
