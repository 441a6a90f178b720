// State-space to transfer-function conversion: the system (A, B, C, D)
// from input 1 to output 1 as gain x numerator / denominator.
//
// The denominator is the characteristic polynomial det(sI - A), computed on
// the upper Hessenberg form of A (Householder reflections, which keep the
// eigenvalues) by the usual recurrence over the leading principal minors.
// The numerator follows from the Markov parameters h0 = D, hk = C A^(k-1) B:
// with det(sI - A) = a0 s^n + ... + an (a0 = 1), the numerator coefficient
// of s^(n-k) is a0 hk + a1 h(k-1) + ... + ak h0. Leading numerator
// coefficients that vanish to rounding (within 1e-11 of the magnitudes that
// were summed for them) are exact zeros of the true numerator and are
// dropped, so the degree is the true one.
//
// Result convention (the one loadSystemFile expects): both lists are filled
// lowest power first, the denominator with n + 1 coefficients (monic), the
// numerator with degree + 1; the gain is 1, or 0 when the numerator is zero
// (then the numerator is the single 0). Returns the numerator's degree, or
// -1 when A is not square or a matrix is missing.
#pragma once

#include "dravex.h"

namespace dvx {

int stateSpaceToTransferFunction(Matrix* a, Matrix* b, Matrix* c, Matrix* d, DList* numerator,
                                 DList* denominator, double* gain, int reserved);

// det(sI - A) of the n x n column-major matrix a, highest power first
// (n + 1 coefficients, the first 1).
void characteristicPolynomial(const double* a, int n, double* coefficients);

}  // namespace dvx
