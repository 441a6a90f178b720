// _GAUSSJORDAN: matrix inversion and linear solve by Gauss-Jordan
// elimination with full pivoting.
//
// Method: n elimination steps. Each step picks as pivot the element of
// largest magnitude among the rows and columns not yet used as pivots (on a
// tie the last one in row-major order wins), exchanges rows so that the
// pivot lies on the diagonal, scales the pivot row by 1 / pivot and
// eliminates the pivot column from every other row. The inverse is built in
// the storage of a itself (the pivot column is replaced by the column of the
// inverse), so no second n x n matrix is needed; the row exchanges are undone
// at the end as column exchanges, in reverse order. The right-hand sides in
// b go through the same row operations and end as the solutions.
//
// Cost: about n^3 multiply-adds for the inverse plus n^2 per right-hand-side
// column, and 4n doubles of work storage kept between calls. Full pivoting
// makes it very robust for small dense systems.
//
// When it is the wrong choice: for solving with a few right-hand sides an LU
// factorisation with partial pivoting does a third of the work; for
// ill-conditioned or rank-deficient systems use SINGULARVALUEDECOMP, which
// gives the least-squares solution instead of failing. A pivot that is
// exactly zero is the only singularity test, so a nearly singular matrix is
// inverted with large rounding errors rather than refused.
//
// Storage order: the matrices are column-major, so the row operations of
// the textbook loop are done column by column (the factors of all rows are
// taken first); every element receives the same operations as in the row
// loop, in the same order.
#include <cmath>

#include "numerics/matrix.h"

namespace dvx {

namespace {

// The work storage: pivot use counts, pivot rows, pivot columns (indices
// held as doubles) and the elimination factors, n each.
struct PivotWork {
    DvxMatElem* useCount;
    DvxMatElem* pivotRow;
    DvxMatElem* pivotColumn;
    DvxMatElem* factor;
};

PivotWork pivotWork(int n) {
    MatrixLibraryState& s = matrixLibrary();
    if (!s.pivotWork || matElementCount(s.pivotWork) < 4 * n)
        s.pivotWork = matResize(s.pivotWork, 4 * n, 0);
    DvxMatElem* e = s.pivotWork->elements;
    return {e, e + n, e + 2 * n, e + 3 * n};
}

struct Pivot {
    int row = -1;
    int column = -1;
};

// The largest remaining element; among equal magnitudes the last one in
// row-major order. The search runs down the columns (contiguous storage), so
// ties are settled by comparing positions.
Pivot findPivot(const Matrix* a, const PivotWork& w, int n) {
    Pivot best;
    double bestMagnitude = 0.0;
    for (int k = 0; k < n; ++k) {
        if (w.useCount[k] != 0.0) continue;
        for (int j = 0; j < n; ++j) {
            if (w.useCount[j] == 1.0) continue;
            const double magnitude = std::fabs(matAt(a, j, k));
            if (!(magnitude >= bestMagnitude)) continue;
            const bool laterInRowOrder =
                best.row < 0 || j > best.row || (j == best.row && k > best.column);
            if (magnitude > bestMagnitude || laterInRowOrder) {
                bestMagnitude = magnitude;
                best = {j, k};
            }
        }
    }
    return best;
}

void exchangeRows(Matrix* m, int cols, int r1, int r2) {
    for (int c = 0; c < cols; ++c) matSwapElements(matAt(m, r1, c), matAt(m, r2, c));
}

void eliminate(Matrix* m, int cols, int pivotRow, const PivotWork& w, int n) {
    for (int c = 0; c < cols; ++c) {
        const double p = matAt(m, pivotRow, c);
        for (int r = 0; r < n; ++r)
            if (r != pivotRow) matAt(m, r, c) -= p * w.factor[r];
    }
}

bool shapesFit(const Matrix* a, const Matrix* b, int m) {
    return matColumns(a) == a->rows && (m == 0 || b->rows >= a->rows);
}

}  // namespace

}  // namespace dvx

extern "C" int _GAUSSJORDAN(Matrix* a, Matrix* b) {
    using namespace dvx;
    const int n = a->rows;
    const int m = b ? b->cols : 0;
    if (!shapesFit(a, b, m)) {
        _DEBMSG("Error: dimension mismatch (%d,%d) in Gauss-Jordan!", a->rows, a->cols);
        return 1;
    }
    const PivotWork w = pivotWork(n);
    for (int i = 0; i < n; ++i) w.useCount[i] = 0.0;

    for (int step = 0; step < n; ++step) {
        const Pivot p = findPivot(a, w, n);
        if (p.row < 0) {  // only NaNs remained
            _DEBMSG("Singular Matrix");
            return 1;
        }
        const int col = p.column;
        w.useCount[col] += 1.0;
        if (p.row != col) {
            exchangeRows(a, n, p.row, col);
            if (m > 0) exchangeRows(b, m, p.row, col);
        }
        w.pivotRow[step] = p.row;
        w.pivotColumn[step] = col;
        if (matAt(a, col, col) == 0.0) {
            _DEBMSG("Singular Matrix");
            return 1;
        }
        const double pivotInverse = 1.0 / matAt(a, col, col);
        matAt(a, col, col) = 1.0;
        for (int c = 0; c < n; ++c) matAt(a, col, c) *= pivotInverse;
        for (int c = 0; c < m; ++c) matAt(b, col, c) *= pivotInverse;

        for (int r = 0; r < n; ++r) {
            w.factor[r] = matAt(a, r, col);
            if (r != col) matAt(a, r, col) = 0.0;
        }
        eliminate(a, n, col, w, n);
        if (m > 0) eliminate(b, m, col, w, n);
    }

    for (int step = n - 1; step >= 0; --step) {
        const int r = static_cast<int>(w.pivotRow[step]);
        const int c = static_cast<int>(w.pivotColumn[step]);
        if (r == c) continue;
        for (int k = 0; k < n; ++k) matSwapElements(matAt(a, k, r), matAt(a, k, c));
    }
    return 0;
}
