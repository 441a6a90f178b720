// Elementwise operations, transposition and norm scaling.
#include <algorithm>
#include <cmath>

#include "numerics/matrix.h"

namespace dvx {

// The shapes must match exactly; on a mismatch dst keeps its old contents.
void transpose2(Matrix* dst, Matrix* src) {
    if (matColumns(dst) != src->rows || dst->rows != matColumns(src)) {
        _DEBMSG("Bad args to transpose2");
        return;
    }
    if (dst == src) {
        const int n = src->rows;
        // With dst equal to src the shape check has already forced a square matrix. Only pairs
        // above the diagonal are swapped, since visiting both halves would undo each swap.
        for (int c = 1; c < n; ++c)
            for (int r = 0; r < c; ++r) matSwapElements(matAt(src, r, c), matAt(src, c, r));
        return;
    }
    for (int c = 0; c < matColumns(src); ++c)
        for (int r = 0; r < src->rows; ++r) matAt(dst, c, r) = matAt(src, r, c);
}

// Halves the largest absolute row sum until it is within limit and returns the halving count k,
// leaving m multiplied by 2^-k. With norm 10 and limit 1 the values run 5, 2.5, 1.25, 0.625, so k
// is 4.
int matScaleToNorm(Matrix* m, double limit) {
    double norm = 0.0;
    for (int r = 0; r < m->rows; ++r) {
        double rowSum = 0.0;
        for (int c = 0; c < matColumns(m); ++c) rowSum += std::fabs(matAt(m, r, c));
        norm = std::max(norm, rowSum);
    }
    // Infinity halves to itself, so the loop below would never end.
    if (!std::isfinite(norm)) return 0;
    int k = 0;
    // A zero norm stops the halving even for a limit below zero.
    while (norm > limit && norm > 0.0) {
        norm *= 0.5;
        ++k;
    }
    if (k > 0) _MATMULS(m, m, std::ldexp(1.0, -k));
    return k;
}

}  // namespace dvx

extern "C" {

Matrix* _MATADD(Matrix* dst, const Matrix* a, const Matrix* b) {
    using namespace dvx;
    // Only the part common to all three matrices is written; other elements of dst stay as they
    // were.
    const int rows = std::min({matRows(a), matRows(b), matRows(dst)});
    const int cols = std::min({matColumns(a), matColumns(b), matColumns(dst)});
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) matAt(dst, r, c) = matAt(a, r, c) + matAt(b, r, c);
    return dst;
}

Matrix* _MATMULS(Matrix* dst, const Matrix* a, double s) {
    using namespace dvx;
    const int rows = std::min(matRows(a), matRows(dst));
    const int cols = std::min(matColumns(a), matColumns(dst));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) matAt(dst, r, c) = s * matAt(a, r, c);
    return dst;
}

}  // extern "C"
