// Matrix products: _MATMUL with its kept result, the leading-part and
// sub-block products, and matMulInto.
//
// Method: the plain triple loop, ordered for column-major storage (for each
// result column j and each inner index k, add a(:, k) * b(k, j) to column
// j), so the innermost loop walks contiguous memory. Each element is summed
// over k in increasing order, exactly as the textbook loop sums it. Cost:
// rows x inner x cols multiply-adds, no allocation. For large products
// (hundreds of rows and up) a blocked or vectorised library would be several
// times faster; the matrices of linear-system blocks and the solver are
// small.
//
// A product whose destination is one of its operands is formed in a kept
// scratch matrix first and then copied (for _MATMUL: the scratch becomes the
// result), so the operands are read intact.
#include <utility>

#include "numerics/matrix.h"

namespace dvx {

namespace {

// A rectangular part of a matrix: element (i, j) of the part is
// origin[i + stride * j].
struct MatBlock {
    const DvxMatElem* origin;
    int stride;
};

MatBlock blockOf(const Matrix* m, int row0, int col0) {
    return {m->elements + row0 + m->rows * col0, m->rows};
}

void multiplyBlocks(DvxMatElem* out, int outStride, MatBlock a, MatBlock b, int rows, int inner,
                    int cols) {
    for (int j = 0; j < cols; ++j) {
        DvxMatElem* outColumn = out + outStride * j;
        for (int i = 0; i < rows; ++i) outColumn[i] = 0.0;
        for (int k = 0; k < inner; ++k) {
            const double bkj = b.origin[k + b.stride * j];
            const DvxMatElem* aColumn = a.origin + a.stride * k;
            for (int i = 0; i < rows; ++i) outColumn[i] += aColumn[i] * bkj;
        }
    }
}

// Writes the rows x cols product into the leading part of dst, going
// through the scratch matrix when dst is an operand.
void multiplyIntoLeading(Matrix* dst, const Matrix* a, MatBlock aPart, const Matrix* b,
                         MatBlock bPart, int rows, int inner, int cols) {
    if (dst != a && dst != b) {
        multiplyBlocks(dst->elements, dst->rows, aPart, bPart, rows, inner, cols);
        return;
    }
    MatrixLibraryState& s = matrixLibrary();
    s.productScratch = matResize(s.productScratch, rows, cols);
    multiplyBlocks(s.productScratch->elements, rows, aPart, bPart, rows, inner, cols);
    matCopyElements(dst, s.productScratch);
}

bool isTemporary(const Matrix* m) { return (m->flags & DVX_MATRIX_TEMPORARY) != 0; }

// True when rows first .. first + count - 1 (0-based) lie inside 0 .. size - 1.
bool rangeInside(int first, int count, int size) {
    return first >= 0 && count >= 0 && first + count <= size;
}

}  // namespace

Matrix* matMulInto(Matrix* dst, const Matrix* a, const Matrix* b) {
    const int inner = matColumns(a);
    if (dst->rows < a->rows || matColumns(dst) < matColumns(b) || inner != b->rows) {
        _DEBMSG("Error: dimension mismatch (%d,%d)x(%d,%d) in matmul!", a->cols, a->rows, b->cols,
                b->rows);
        return nullptr;
    }
    multiplyIntoLeading(dst, a, blockOf(a, 0, 0), b, blockOf(b, 0, 0), a->rows, inner,
                        matColumns(b));
    return dst;
}

}  // namespace dvx

extern "C" {

Matrix* _MATMUL(Matrix* a, Matrix* b) {
    using namespace dvx;
    if (matColumns(a) != b->rows) {
        _DEBMSG("Non conformable matMul!");
        // a goes back to the caller; a temporary b has no other owner.
        if (b != a && b != matrixLibrary().productResult && isTemporary(b)) matFree(b);
        return a;
    }
    MatrixLibraryState& s = matrixLibrary();
    Matrix* previous = s.productResult;
    if (a == previous || b == previous) {
        // Chained on the previous result: form the product in the scratch
        // matrix so that the operand is read intact, then let the two trade
        // places. The previous result stays allocated (as the scratch).
        s.productScratch = matResize(s.productScratch, a->rows, b->cols);
        std::swap(s.productResult, s.productScratch);
    } else {
        s.productResult = matResize(s.productResult, a->rows, b->cols);
        previous = nullptr;
    }
    Matrix* result = s.productResult;
    multiplyBlocks(result->elements, result->rows, blockOf(a, 0, 0), blockOf(b, 0, 0), a->rows,
                   b->rows, matColumns(b));
    // Library matrices are never released, whatever their flags say.
    const bool releaseA = a != previous && isTemporary(a);
    const bool releaseB = b != a && b != previous && isTemporary(b);
    if (releaseA) matFree(a);
    if (releaseB) matFree(b);
    return result;
}

Matrix* _MATMULX(Matrix* dst, const Matrix* a, const Matrix* b, int aRows, int aCols, int bRows,
                 int bCols) {
    using namespace dvx;
    const bool fits = dst->rows >= aRows && matColumns(dst) >= bCols && aCols == bRows &&
                      rangeInside(0, aRows, a->rows) && rangeInside(0, aCols, matColumns(a)) &&
                      rangeInside(0, bRows, b->rows) && rangeInside(0, bCols, matColumns(b));
    if (!fits) {
        _DEBMSG("Error: dimension mismatch (%d,%d)x(%d,%d) in matmul!", aCols, aRows, bCols, bRows);
        return nullptr;
    }
    multiplyIntoLeading(dst, a, blockOf(a, 0, 0), b, blockOf(b, 0, 0), aRows, aCols, bCols);
    return dst;
}

Matrix* _MATMULXX(Matrix* dst, const Matrix* a, const Matrix* b, int aRow0, int aRows, int aCol0,
                  int aCols, int bRow0, int bRows, int bCol0, int bCols) {
    using namespace dvx;
    const bool fits = dst->rows >= aRows && matColumns(dst) >= bCols && aCols == bRows &&
                      rangeInside(aRow0 - 1, aRows, a->rows) &&
                      rangeInside(aCol0 - 1, aCols, matColumns(a)) &&
                      rangeInside(bRow0 - 1, bRows, b->rows) &&
                      rangeInside(bCol0 - 1, bCols, matColumns(b));
    if (!fits) {
        _DEBMSG("Error: dimension mismatch (%d:%d,%d:%d)x(%d:%d,%d:%d) in matmul!", aCol0, aCols,
                aRow0, aRows, bCol0, bCols, bRow0, bRows);
        return nullptr;
    }
    multiplyIntoLeading(dst, a, blockOf(a, aRow0 - 1, aCol0 - 1), b,
                        blockOf(b, bRow0 - 1, bCol0 - 1), aRows, aCols, bCols);
    return dst;
}

}  // extern "C"
