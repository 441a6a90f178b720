/*
 * Turns a state-space system into polynomial coefficients for its first input and first output.
 * stateSpaceToTransferFunction copies A into a dense array and hands it to
 * characteristicPolynomial, which reduces a copy of its own and builds the denominator from it.
 * The unreduced array then drives the repeated products that give the Markov parameters, and these
 * are convolved with the denominator into the numerator. Between the two functions coefficients
 * run highest power first; they are turned round only when the lists are filled. No state is kept
 * between calls.
 */
#include "blocks/linear_conversion.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "model/util/list.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr double kVanishingCoefficient = 1e-11;

// Reduces the column-major n x n matrix h to upper Hessenberg form in place.
void reduceToHessenberg(std::vector<double>& h, int n) {
    auto at = [&](int i, int j) -> double& { return h[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n]; };
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int k = 0; k + 2 < n; ++k) {
        double norm = 0.0;
        // hypot accumulates the length without squaring the entries, so very large or tiny ones
        // neither overflow nor vanish here.
        for (int i = k + 1; i < n; ++i) norm = std::hypot(norm, at(i, k));
        if (norm == 0.0) continue;
        // alpha takes the sign opposite to the leading entry, so the subtraction below adds two
        // magnitudes and cannot cancel digits.
        const double alpha = at(k + 1, k) > 0 ? -norm : norm;
        double vnorm2 = 0.0;
        for (int i = k + 1; i < n; ++i) {
            v[i] = at(i, k);
            if (i == k + 1) v[i] -= alpha;
            vnorm2 += v[i] * v[i];
        }
        // The squares of tiny entries can underflow to zero although the norm did not; going on
        // would divide by zero.
        if (vnorm2 == 0.0) continue;
        // H := P H P with P = I - 2 v v' / (v' v).
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int i = k + 1; i < n; ++i) s += v[i] * at(i, j);
            s = 2.0 * s / vnorm2;
            for (int i = k + 1; i < n; ++i) at(i, j) -= s * v[i];
        }
        // The same reflection from the right makes the step a similarity transform. With the left
        // product alone the eigenvalues, and so the polynomial, would change.
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = k + 1; j < n; ++j) s += at(i, j) * v[j];
            s = 2.0 * s / vnorm2;
            for (int j = k + 1; j < n; ++j) at(i, j) -= s * v[j];
        }
        // These entries are zero in exact arithmetic; storing zeros removes what rounding left.
        for (int i = k + 2; i < n; ++i) at(i, k) = 0.0;
    }
}

}  // namespace

void characteristicPolynomial(const double* a, int n, double* coefficients) {
    std::vector<double> h(a, a + static_cast<std::size_t>(n) * n);
    reduceToHessenberg(h, n);
    auto at = [&](int i, int j) { return h[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n]; };
    // p[k]: det(sI - H_k) of the leading k x k block, lowest power first.
    std::vector<std::vector<double>> p(static_cast<std::size_t>(n) + 1);
    p[0] = {1.0};
    for (int k = 1; k <= n; ++k) {
        std::vector<double>& pk = p[k];
        const std::vector<double>& prev = p[k - 1];
        pk.assign(static_cast<std::size_t>(k) + 1, 0.0);
        const double diagonal = at(k - 1, k - 1);
        // Multiplies the previous polynomial by (s - diagonal): each coefficient moves up one
        // power and is also subtracted, scaled, at its own.
        for (int i = 0; i < k; ++i) {
            pk[i + 1] += prev[i];
            pk[i] -= diagonal * prev[i];
        }
        // - sum over i < k of h(i, k) * (h(i+1, i) ... h(k, k-1)) * p[i-1],
        // in 1-based terms; here 0-based rows r = i - 1.
        double product = 1.0;
        // Walks up column k - 1 while product gathers the subdiagonal entries passed. For rows (1
        // 2) and (3 4), k = 2 starts from s^2 - 5s + 4; r = 0 gives f = 2 * 3 = 6, hence s^2 - 5s
        // - 2. A zero subdiagonal entry makes all further terms zero, so the loop may end.
        for (int r = k - 2; r >= 0; --r) {
            product *= at(r + 1, r);
            if (product == 0.0) break;
            const double f = at(r, k - 1) * product;
            const std::vector<double>& pr = p[r];
            for (std::size_t i = 0; i < pr.size(); ++i) pk[i] -= f * pr[i];
        }
    }
    for (int i = 0; i <= n; ++i) coefficients[i] = p[n][n - i];
}

int stateSpaceToTransferFunction(Matrix* a, Matrix* b, Matrix* c, Matrix* d, DList* numerator,
                                 DList* denominator, double* gain, int) {
    if (!a || !b || !c || !d || !numerator || !denominator || !gain) return -1;
    const int n = matRows(a);
    // B may have more rows and C more columns than A has states; the surplus is not read.
    if (matColumns(a) != n || matRows(b) < n || matColumns(c) < n || n < 1) return -1;
    std::vector<double> dense(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) dense[i + static_cast<std::size_t>(j) * n] = matGet(a, i, j);
    std::vector<double> den(static_cast<std::size_t>(n) + 1);
    characteristicPolynomial(dense.data(), n, den.data());

    // Markov parameters and their magnitudes |C| |A|^(k-1) |B|.
    std::vector<double> h(static_cast<std::size_t>(n) + 1), g(static_cast<std::size_t>(n) + 1);
    h[0] = matGet(d, 0, 0);
    g[0] = std::fabs(h[0]);
    std::vector<double> v(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n)), t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[i] = matGet(b, i, 0);
        w[i] = std::fabs(v[i]);
    }
    for (int k = 1; k <= n; ++k) {
        double hk = 0.0, gk = 0.0;
        for (int i = 0; i < n; ++i) {
            // v holds A^(k-1) B at this point, so h[k] must be taken before v is advanced by
            // another factor of A.
            hk += matGet(c, 0, i) * v[i];
            gk += std::fabs(matGet(c, 0, i)) * w[i];
        }
        h[k] = hk;
        g[k] = gk;
        for (int i = 0; i < n; ++i) {
            double s = 0.0, sa = 0.0;
            for (int j = 0; j < n; ++j) {
                s += dense[i + static_cast<std::size_t>(j) * n] * v[j];
                sa += std::fabs(dense[i + static_cast<std::size_t>(j) * n]) * w[j];
            }
            t[i] = s;
            w[i] = sa;
        }
        v.swap(t);
    }
    // Numerator, highest power first, and the magnitude of each sum.
    std::vector<double> num(static_cast<std::size_t>(n) + 1), scale(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) {
        double s = 0.0, m = 0.0;
        for (int i = 0; i <= k; ++i) {
            s += den[i] * h[k - i];
            m += std::fabs(den[i]) * g[k - i];
        }
        num[k] = s;
        scale[k] = m;
    }
    // For a double integrator (C B = 0, C A B = 1, D = 0) num is 0, 0, 1, so lead becomes 2 and
    // the degree n - lead is 0. The comparison includes equality so that a coefficient with zero
    // scale also counts as vanished.
    int lead = 0;
    while (lead <= n && std::fabs(num[lead]) <= kVanishingCoefficient * scale[lead]) ++lead;

    // The lists are emptied only after the argument checks, so a call that returns -1 leaves their
    // old contents in place.
    numerator->curSize = 0;
    denominator->curSize = 0;
    for (int i = n; i >= 0; --i) appendDList(denominator, den[i]);
    if (lead > n) {
        appendDList(numerator, 0.0);
        *gain = 0.0;
        return 0;
    }
    for (int k = n; k >= lead; --k) appendDList(numerator, num[k]);
    *gain = 1.0;
    return n - lead;
}

}  // namespace dvx
