/*
 * Computes the discrete-time matrices of a linear system under a held input. The Matrix overload
 * of zeroOrderHold copies its records into dense arrays and calls the array version, which builds
 * one doubled matrix, takes its exponential once and reads both results from the blocks.
 * matrixExponential does the numerical work by scaling, summing a series and squaring back, with
 * multiply for every matrix product. Work arrays are local, so calls share no state.
 */
#include "blocks/linear_discretize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr double kNormLimit = 0.51;
constexpr int kMinimumTerms = 10;
constexpr double kTermTolerance = 1e-15;
// A period so long (or not finite) that the scalar test never ends the
// series stops here.
constexpr int kMaximumTerms = 1000;

using Dense = std::vector<double>;

// out = a b, all n x n column-major; out is neither a nor b.
void multiply(const double* a, const double* b, int n, double* out) {
    const std::size_t nn = static_cast<std::size_t>(n);
    std::fill(out, out + nn * nn, 0.0);
    for (std::size_t j = 0; j < nn; ++j) {
        double* column = out + j * nn;
        for (std::size_t k = 0; k < nn; ++k) {
            const double f = b[k + j * nn];
            // Skipping zero factors saves a whole column update each time, which pays off for the
            // doubled matrix with its empty and identity blocks.
            if (f == 0.0) continue;
            const double* ak = a + k * nn;
            for (std::size_t i = 0; i < nn; ++i) column[i] += ak[i] * f;
        }
    }
}

double largestRowSum(const double* m, int n) {
    const std::size_t nn = static_cast<std::size_t>(n);
    double largest = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < nn; ++j) sum += std::fabs(m[i + j * nn]);
        // A NaN sum compares false and leaves largest as it was, so the result does not reveal NaN
        // entries.
        largest = std::max(largest, sum);
    }
    return largest;
}

}  // namespace

void matrixExponential(const double* m, int n, double t, double* out) {
    if (n <= 0) return;
    const std::size_t nn = static_cast<std::size_t>(n);
    Dense scaled(m, m + nn * nn);
    double norm = largestRowSum(m, n);
    int halvings = 0;
    // A norm of 3 takes three halvings (1.5, 0.75, 0.375), and the factor becomes 1/8. The count
    // is bounded because an infinite norm never falls; a finite one is done well before 2000.
    while (norm > kNormLimit && halvings < 2000) {
        norm *= 0.5;
        ++halvings;
    }
    if (halvings > 0) {
        const double factor = std::ldexp(1.0, -halvings);
        for (double& v : scaled) v *= factor;
    }
    // E := I + M T, then the terms M^s T^s / s!.
    Dense term(nn * nn), next(nn * nn);
    for (std::size_t i = 0; i < nn * nn; ++i) term[i] = scaled[i] * t;
    std::copy(term.begin(), term.end(), out);
    for (std::size_t i = 0; i < nn; ++i) out[i + i * nn] += 1.0;
    // Follows t^s / s! beside the matrix terms, so the end of the series depends on t and not on
    // the matrix entries.
    double scalar = t;
    for (int s = 2; s <= kMaximumTerms; ++s) {
        // The new term is the previous one times the scaled matrix times t / s, so no power or
        // factorial is formed separately.
        multiply(term.data(), scaled.data(), n, next.data());
        const double f = t / s;
        for (std::size_t i = 0; i < nn * nn; ++i) {
            term[i] = next[i] * f;
            out[i] += term[i];
        }
        scalar *= f;
        // With t = 1 the sum ends after s = 18, since 1/17! is still above 1e-15 and 1/18! is
        // below it. A NaN scalar fails the comparison and also ends the loop once ten terms are
        // reached.
        if (!(s < kMinimumTerms || std::fabs(scalar) > kTermTolerance)) break;
    }
    for (int k = 0; k < halvings; ++k) {
        // The product goes through next because multiply clears its output before reading its
        // factors.
        multiply(out, out, n, next.data());
        std::copy(next.begin(), next.end(), out);
    }
}

void zeroOrderHold(const double* a, const double* b, int n, int m, double t, double* phi, double* psi) {
    if (n <= 0) return;
    const std::size_t nn = static_cast<std::size_t>(n);
    const std::size_t n2 = 2 * nn;
    Dense big(n2 * n2, 0.0);
    for (std::size_t j = 0; j < nn; ++j)
        for (std::size_t i = 0; i < nn; ++i) {
            const double v = a[i + j * nn] / 2.0;
            big[i + j * n2] = v;
            big[(nn + i) + (nn + j) * n2] = -v;
        }
    // The identity block couples the two halves and produces the integral. For A = 0 and t = 0.1,
    // e11 is 1 and e21 is 0.1, so phi = 1 and psi = 0.1 B.
    for (std::size_t i = 0; i < nn; ++i) big[(nn + i) + i * n2] = 1.0;
    Dense e(n2 * n2);
    matrixExponential(big.data(), 2 * n, t, e.data());
    Dense e11(nn * nn), e21(nn * nn), s(nn * nn);
    for (std::size_t j = 0; j < nn; ++j)
        for (std::size_t i = 0; i < nn; ++i) {
            e11[i + j * nn] = e[i + j * n2];
            e21[i + j * nn] = e[(nn + i) + j * n2];
        }
    multiply(e11.data(), e11.data(), n, phi);
    multiply(e11.data(), e21.data(), n, s.data());
    // psi = S B (n x m).
    const std::size_t mm = static_cast<std::size_t>(m);
    // psi is cleared before b is read, so the two must not share storage.
    std::fill(psi, psi + nn * mm, 0.0);
    for (std::size_t j = 0; j < mm; ++j)
        for (std::size_t k = 0; k < nn; ++k) {
            const double f = b[k + j * nn];
            if (f == 0.0) continue;
            for (std::size_t i = 0; i < nn; ++i) psi[i + j * nn] += s[i + k * nn] * f;
        }
}

void zeroOrderHold(const Matrix* a, const Matrix* b, double t, Matrix** phi, Matrix** psi) {
    const int n = matRows(a);
    const int m = b ? matColumns(b) : 0;
    // db starts at zero, so rows that b lacks count as zero input gains; without b, m is 0 and psi
    // has no columns.
    Dense da(static_cast<std::size_t>(n) * n), db(static_cast<std::size_t>(n) * m, 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) da[i + static_cast<std::size_t>(j) * n] = matGet(a, i, j);
    if (b)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n && i < matRows(b); ++i) db[i + static_cast<std::size_t>(j) * n] = matGet(b, i, j);
    // Results go to separate arrays first, so both inputs are fully read before phi and psi are
    // resized.
    Dense dphi(da.size()), dpsi(db.size());
    zeroOrderHold(da.data(), db.data(), n, m, t, dphi.data(), dpsi.data());
    *phi = matResize(*phi, n, n);
    *psi = matResize(*psi, n, m);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) matAt(*phi, i, j) = dphi[i + static_cast<std::size_t>(j) * n];
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) matAt(*psi, i, j) = dpsi[i + static_cast<std::size_t>(j) * n];
}

}  // namespace dvx
