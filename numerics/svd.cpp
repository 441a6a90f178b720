// SINGULARVALUEDECOMP: singular value decomposition a = U diag(w) V^T with
// least-squares solution or pseudo-inverse.
//
// Method (Golub and Reinsch): Householder reflections from the left and the
// right reduce a to upper bidiagonal form (diagonal in w, superdiagonal in
// the work vector); the reflections are accumulated into V and, in place of
// a, into U. Implicitly shifted QR sweeps then drive the superdiagonal to
// zero, one singular value at a time from the last: a sweep chases a bulge
// down the bidiagonal with plane rotations applied to U and V, its shift
// taken from the trailing 2 x 2 block. A superdiagonal element counts as
// zero when adding it to the norm of the bidiagonal changes nothing; a zero
// diagonal element first has its row cancelled by rotations. At most 30
// sweeps are allowed per singular value, then "SVD: No convergence!" and the
// decomposition stops with what it has. The singular values come out
// unsorted; a negative one is made positive by negating its column of V.
//
// Cost: about 4mn^2 + 8n^3 flops for m x n (m rows); work storage (w, the
// superdiagonal, V) is kept between calls and grown to the largest n seen.
// It handles any shape, including fewer rows than columns, and is the
// method of choice for rank-deficient and ill-conditioned least-squares
// problems: singular values below 1e-12 times the largest are set to zero,
// which removes the directions the data cannot determine.
//
// When it is the wrong choice: a well-conditioned square system is solved
// several times faster by Gauss-Jordan or LU; only the values (no vectors)
// would be cheaper with a bidiagonal QR that skips U and V. The loops walk
// rows of column-major storage in the reduction, so very large matrices run
// well below what a blocked library achieves.
//
// After the decomposition: with a right-hand side b the least-squares
// solution x = V diag(1/w) U^T b is formed (zero w giving zero weight);
// without one, the square matrix a becomes its pseudo-inverse
// V diag(1/w) U^T through transpose2 and _MATMUL.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr int kMaxSweeps = 30;
constexpr double kZeroThreshold = 1e-12;

// Element (i, j), 1-based, of column-major storage with `ld` rows.
class Indexed {
public:
    explicit Indexed(Matrix* m) : e_(m->elements), ld_(m->rows) {}
    DvxMatElem& operator()(int i, int j) const { return e_[(i - 1) + ld_ * (j - 1)]; }

private:
    DvxMatElem* e_;
    int ld_;
};

// sqrt(a^2 + b^2) without overflow or destructive underflow.
double hypotenuse(double a, double b) {
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB) {
        const double r = absB / absA;
        return absA * std::sqrt(1.0 + r * r);
    }
    if (absB == 0.0) return 0.0;
    const double r = absA / absB;
    return absB * std::sqrt(1.0 + r * r);
}

// |a| with the sign of b.
double withSignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

struct Decomposition {
    Indexed u;        // m x n, in the storage of a
    Indexed v;        // n x n
    DvxMatElem* w;    // w[1..n]
    DvxMatElem* e;    // superdiagonal e[1..n] (e[1] unused, zero)
    int m;
    int n;
};

// Householder reduction to bidiagonal form; returns the norm estimate used
// by the convergence tests.
double bidiagonalize(Decomposition& d) {
    const Indexed& a = d.u;
    const int m = d.m;
    const int n = d.n;
    double g = 0.0, scale = 0.0, anorm = 0.0;
    for (int i = 1; i <= n; ++i) {
        const int l = i + 1;
        d.e[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i <= m) {
            // Left reflection: zero column i below the diagonal.
            for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
            if (scale != 0.0) {
                for (int k = i; k <= m; ++k) {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                const double f = a(i, i);
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                a(i, i) = f - g;
                for (int j = l; j <= n; ++j) {
                    double dot = 0.0;
                    for (int k = i; k <= m; ++k) dot += a(k, i) * a(k, j);
                    const double factor = dot / h;
                    for (int k = i; k <= m; ++k) a(k, j) += factor * a(k, i);
                }
                for (int k = i; k <= m; ++k) a(k, i) *= scale;
            }
        }
        d.w[i] = scale * g;
        g = scale = s = 0.0;
        if (i <= m && i != n) {
            // Right reflection: zero row i right of the superdiagonal.
            for (int k = l; k <= n; ++k) scale += std::fabs(a(i, k));
            if (scale != 0.0) {
                for (int k = l; k <= n; ++k) {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                const double f = a(i, l);
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                a(i, l) = f - g;
                for (int k = l; k <= n; ++k) d.e[k] = a(i, k) / h;
                for (int j = l; j <= m; ++j) {
                    double dot = 0.0;
                    for (int k = l; k <= n; ++k) dot += a(j, k) * a(i, k);
                    for (int k = l; k <= n; ++k) a(j, k) += dot * d.e[k];
                }
                for (int k = l; k <= n; ++k) a(i, k) *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(d.w[i]) + std::fabs(d.e[i]));
    }
    return anorm;
}

// Builds V from the right reflections stored in the rows of a.
void accumulateRight(Decomposition& d) {
    const Indexed& a = d.u;
    const Indexed& v = d.v;
    const int n = d.n;
    double g = 0.0;
    int l = n + 1;
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0) {
                // Divided twice to avoid a possible underflow.
                for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j <= n; ++j) {
                    double dot = 0.0;
                    for (int k = l; k <= n; ++k) dot += a(i, k) * v(k, j);
                    for (int k = l; k <= n; ++k) v(k, j) += dot * v(k, i);
                }
            }
            for (int j = l; j <= n; ++j) v(i, j) = v(j, i) = 0.0;
        }
        v(i, i) = 1.0;
        g = d.e[i];
        l = i;
    }
}

// Turns the left reflections stored in the columns of a into U.
void accumulateLeft(Decomposition& d) {
    const Indexed& a = d.u;
    const int m = d.m;
    const int n = d.n;
    for (int i = std::min(m, n); i >= 1; --i) {
        const int l = i + 1;
        double g = d.w[i];
        for (int j = l; j <= n; ++j) a(i, j) = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                double dot = 0.0;
                for (int k = l; k <= m; ++k) dot += a(k, i) * a(k, j);
                const double factor = (dot / a(i, i)) * g;
                for (int k = i; k <= m; ++k) a(k, j) += factor * a(k, i);
            }
            for (int j = i; j <= m; ++j) a(j, i) *= g;
        } else {
            for (int j = i; j <= m; ++j) a(j, i) = 0.0;
        }
        a(i, i) += 1.0;
    }
}

// Applies the plane rotation (c, s) to columns p and q of a matrix of
// `rows` rows: (x, y) -> (x c + y s, y c - x s).
void rotateColumns(const Indexed& x, int rows, int p, int q, double c, double s) {
    for (int r = 1; r <= rows; ++r) {
        const double xp = x(r, p);
        const double xq = x(r, q);
        x(r, p) = xp * c + xq * s;
        x(r, q) = xq * c - xp * s;
    }
}

bool negligible(double value, double anorm) { return std::fabs(value) + anorm == anorm; }

// QR sweeps on the bidiagonal. Returns false when a value did not converge.
bool diagonalize(Decomposition& d, double anorm) {
    const int m = d.m;
    const int n = d.n;
    DvxMatElem* w = d.w;
    DvxMatElem* e = d.e;
    for (int k = n; k >= 1; --k) {
        for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
            // Find the top l of the unreduced block ending at k.
            bool cancel = true;
            int l = k;
            int nm = 0;
            for (; l >= 1; --l) {
                nm = l - 1;
                if (negligible(e[l], anorm)) {  // always true for l = 1
                    cancel = false;
                    break;
                }
                if (negligible(w[nm], anorm)) break;
            }
            if (cancel) {
                // w[nm] is zero: rotate e[l] .. e[k] away into it.
                double c = 0.0, s = 1.0;
                for (int i = l; i <= k; ++i) {
                    const double f = s * e[i];
                    e[i] = c * e[i];
                    if (negligible(f, anorm)) break;
                    const double g = w[i];
                    double h = hypotenuse(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    rotateColumns(d.u, m, nm, i, c, s);
                }
            }
            const double z = w[k];
            if (l == k) {  // converged
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j) d.v(j, k) = -d.v(j, k);
                }
                break;
            }
            if (sweep == kMaxSweeps) return false;

            // Shift from the trailing 2 x 2 block.
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            double g = e[nm];
            double h = e[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = std::sqrt(f * f + 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;

            // Chase the bulge from l to k.
            double c = 1.0, s = 1.0;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                double zz = hypotenuse(f, h);
                e[j] = zz;
                c = f / zz;
                s = h / zz;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(d.v, n, j, i, c, s);
                zz = hypotenuse(f, h);
                w[j] = zz;
                if (zz != 0.0) {
                    zz = 1.0 / zz;
                    c = f * zz;
                    s = h * zz;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(d.u, m, j, i, c, s);
            }
            e[l] = 0.0;
            e[k] = f;
            w[k] = x;
        }
    }
    return true;
}

int zeroSmallValues(DvxMatElem* w, int n) {
    double wmax = 0.0;
    for (int i = 1; i <= n; ++i) wmax = std::max(wmax, static_cast<double>(w[i]));
    const double threshold = wmax * kZeroThreshold;
    int zeroed = 0;
    for (int i = 1; i <= n; ++i) {
        if (w[i] < threshold) {
            w[i] = 0.0;
            ++zeroed;
        }
    }
    return zeroed;
}

// x = V diag(1/w) U^T b, all of t = diag(1/w) U^T b formed first so that x
// may be b.
void backSubstitute(const Decomposition& d, const Matrix* b, Matrix* x, DvxMatElem* t) {
    for (int j = 1; j <= d.n; ++j) {
        double sum = 0.0;
        if (d.w[j] != 0.0) {
            for (int i = 1; i <= d.m; ++i) sum += d.u(i, j) * b->elements[i - 1];
            sum /= d.w[j];
        }
        t[j] = sum;
    }
    for (int j = 1; j <= d.n; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= d.n; ++k) sum += d.v(j, k) * t[k];
        x->elements[j - 1] = sum;
    }
}

// a = V diag(1/w) U^T; a must be square (otherwise the messages of
// transpose2 and _MATMUL, and a keeps U).
void pseudoInverse(Matrix* a, Decomposition& d) {
    for (int j = 1; j <= d.n; ++j) {
        if (d.w[j] != 0.0) d.w[j] = 1.0 / d.w[j];
        for (int i = 1; i <= d.n; ++i) d.v(i, j) *= d.w[j];
    }
    MatrixLibraryState& s = matrixLibrary();
    transpose2(a, a);
    // a is the caller's: _MATMUL must not release it even if it is marked
    // temporary.
    const std::uint8_t flags = a->flags;
    a->flags &= static_cast<std::uint8_t>(~DVX_MATRIX_TEMPORARY);
    Matrix* product = _MATMUL(s.svdV, a);
    a->flags = flags;
    if (product != s.svdV) matCopyElements(a, product);
}

Matrix* ensureVector(Matrix* m, int n) {
    if (m && matElementCount(m) >= n) return m;
    return matResize(m, n, 0);
}

}  // namespace

}  // namespace dvx

extern "C" int SINGULARVALUEDECOMP(Matrix* a, Matrix* b, Matrix* x) {
    using namespace dvx;
    const int m = a->rows;
    const int n = matColumns(a);
    if (b && !x) x = b;
    if (b && (matElementCount(b) < m || matElementCount(x) < n)) {
        _DEBMSG("Error: dimension mismatch (%d,%d)x(%d,%d) in SVD!", a->rows, a->cols, b->rows,
                x->rows);
        return 0;
    }
    MatrixLibraryState& s = matrixLibrary();
    s.svdW = ensureVector(s.svdW, n + 1);
    s.svdWork = ensureVector(s.svdWork, n + 1);
    s.svdV = matResize(s.svdV, n, n);

    Decomposition d{Indexed(a), Indexed(s.svdV), s.svdW->elements, s.svdWork->elements, m, n};
    d.e[0] = d.w[0] = 0.0;
    const double anorm = bidiagonalize(d);
    accumulateRight(d);
    accumulateLeft(d);
    if (!diagonalize(d, anorm)) _DEBMSG("SVD: No convergence!");

    const int zeroed = zeroSmallValues(d.w, n);
    if (b)
        backSubstitute(d, b, x, d.e);  // the superdiagonal is spent; t reuses it
    else
        pseudoInverse(a, d);
    return zeroed;
}
