// Zero-order-hold discretization of x' = A x + B u for a period T, through
// the matrix exponential of the 2n x 2n matrix
//
//   M = [ A/2   0  ]        exp(M T) = [ exp(A T/2)            0      ]
//       [  I  -A/2 ]                   [ exp(-A T/2) S(T)  exp(-A T/2) ]
//
// with S(T) the integral of exp(A s) ds over 0..T, so that
// phi = E11 E11 = exp(A T) and psi = E11 E21 B = S(T) B. The halves keep the
// norm of M at the norm of A/2 and the two products need no inverse (A may
// be singular: an integrator has A = 0).
//
// The exponential scales M until its largest absolute row sum is at most
// 0.51 (k halvings), sums the series I + M T + (M T)^2/2! + ... for at
// least ten terms and while T^s/s! exceeds 1e-15, and squares the sum k
// times. Dense column-major storage throughout.
#pragma once

#include <vector>

#include "dravex.h"

namespace dvx {

// exp(m t) of the n x n column-major matrix m into `out` (n x n).
void matrixExponential(const double* m, int n, double t, double* out);

// phi (n x n) and psi (n x m) of the system (a: n x n, b: n x m, both
// column-major) for the period t.
void zeroOrderHold(const double* a, const double* b, int n, int m, double t, double* phi, double* psi);

// The same on Matrix records: phi and psi are resized to n x n and n x m.
void zeroOrderHold(const Matrix* a, const Matrix* b, double t, Matrix** phi, Matrix** psi);

}  // namespace dvx
