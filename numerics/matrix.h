// The matrix library's C++ side: the operations the program uses besides the
// exported ones of dravex_matrix.h, the index base and the library's state.
//
// Shapes: a matrix with cols 0 is a column vector; wherever a column count
// enters arithmetic it counts as one column (`matColumns`). Indices in this
// header are 0-based unless a function says it follows the index base.
#pragma once

#include <cstdint>
#include <string>

#include "dravex.h"

namespace dvx {

// ---- Shape and raw element access ---------------------------------------
//
// The record is packed: rows and cols sit at odd offsets and the elements
// are not 8-byte aligned. Reading a field or an element by value is fine
// (`int n = m->rows;`, `double x = *p;`), but binding one to a reference of
// the plain type is undefined behaviour that the sanitizer build stops on.
// That happens unseen with std::min/std::max, push_back, gtest's EXPECT_EQ
// and any function taking `const double&` or `const int16_t&`. Pass the
// values of the accessors below instead, or copy into a local first.

inline int matRows(const Matrix* m) { return m->rows; }
inline int matCols(const Matrix* m) { return m->cols; }

// Column count used for arithmetic and storage: max(cols, 1).
inline int matColumns(const Matrix* m) { return m->cols > 0 ? m->cols : 1; }

// Number of stored elements.
inline int matElementCount(const Matrix* m) { return m->rows * matColumns(m); }

// Element (r, c), 0-based, without any check: matGet reads it, matAt gives
// the element itself for assignments (`matAt(m, r, c) += x`). For loops
// inside the library and callers that have checked their indices.
inline double matGet(const Matrix* m, int r, int c) { return m->elements[r + m->rows * c]; }
inline DvxMatElem& matAt(Matrix* m, int r, int c) { return m->elements[r + m->rows * c]; }
inline double matAt(const Matrix* m, int r, int c) { return matGet(m, r, c); }

// Element i of the column-major storage, by value.
inline double matElement(const Matrix* m, int i) { return m->elements[i]; }

// Exchanges two elements (std::swap would read them as aligned doubles).
inline void matSwapElements(DvxMatElem& x, DvxMatElem& y) {
    double t = x;
    x = y;
    y = t;
}

inline void matMarkTemporary(Matrix* m) { m->flags |= DVX_MATRIX_TEMPORARY; }

// ---- Index base -----------------------------------------------------------

// `zeroBased` set: MATREF and matRefGrow read indices 0-based (the default);
// clear: 1-based. Returns the previous value.
bool matSetIndexBase(bool zeroBased);
bool matIndexIsZeroBased();

// Sets the index base for the lifetime of the object and restores the
// caller's base afterwards, also when an Abort unwinds through it.
class MatIndexBaseScope {
public:
    explicit MatIndexBaseScope(bool zeroBased) : previous_(matSetIndexBase(zeroBased)) {}
    ~MatIndexBaseScope() { matSetIndexBase(previous_); }
    MatIndexBaseScope(const MatIndexBaseScope&) = delete;
    MatIndexBaseScope& operator=(const MatIndexBaseScope&) = delete;

private:
    bool previous_;
};

// ---- Creating and reshaping ----------------------------------------------

inline Matrix* matDecl(int rows, int cols) { return MATDECL(rows, cols); }

// Frees a matrix from MATDECL or the functions below; null is ignored.
void matFree(Matrix* m);

// Reallocates m (null: a new matrix) to rows x cols and returns it (possibly
// moved). Elements are not rearranged: the stored doubles keep their
// positions and the grown part is zero.
Matrix* matResize(Matrix* m, int rows, int cols);

// A new matrix of m's shape with m's elements (flags clear); null for null.
Matrix* matDuplicate(const Matrix* m);

// dst(i, j) = src(i, j) over src's shape; elements outside dst are skipped.
void matCopyElements(Matrix* dst, const Matrix* src);

void matFill(Matrix* m, double value);

// A new n x n identity matrix.
Matrix* matIdentity(int n);

// Like MATREF under the current index base, but an (r, c) beyond the matrix
// first replaces *mRef by a larger copy (rows = max(rows, r + 1), cols =
// max(cols, c + 1), 0-based; elements copied by index, old block freed). A
// null *mRef becomes a new (r + 1) x (c + 1) matrix. Negative indices are
// reported as MATREF reports them.
DvxMatElem* matRefGrow(Matrix** mRef, int r, int c);

// ---- Operations -----------------------------------------------------------

// dst = transpose of src. Needs dst.cols == src.rows and dst.rows ==
// src.cols, else "Bad args to transpose2" and nothing changes. dst may be src
// (then square: the elements above and below the diagonal are exchanged).
void transpose2(Matrix* dst, Matrix* src);

// dst = a x b over the full shapes. Needs dst.rows >= a.rows, dst.cols >=
// b.cols and a.cols == b.rows, else "Error: dimension mismatch (%d,%d)x(%d,%d)
// in matmul!" and null. dst may be a or b. Returns dst.
Matrix* matMulInto(Matrix* dst, const Matrix* a, const Matrix* b);

// Halves the infinity norm of m (largest row sum of absolute values) until it
// is at most `limit` and returns the number of halvings k; when k > 0, m is
// multiplied by 0.5^k. A norm that is not finite is left alone (k = 0).
int matScaleToNorm(Matrix* m, double limit);

// The bracketed text form of m under `name` (see matrix_print.cpp).
std::string matFormat(const char* name, const Matrix* m);

// Shows matFormat's text in a plain message box when `toMessageBox` is set,
// otherwise writes it to the current output file (text file slot 0).
void matPrint(const char* name, const Matrix* m, bool toMessageBox);

// ---- Library state --------------------------------------------------------

// Storage the library keeps between calls, all from GALLOC. Every pointer is
// null until first needed.
struct MatrixLibraryState {
    bool zeroBased = true;          // the index base
    double scratch = 0.0;           // what an out-of-range MATREF designates
    Matrix* productResult = nullptr;  // _MATMUL's kept result
    Matrix* productScratch = nullptr; // products whose dst is an operand
    Matrix* pivotWork = nullptr;      // Gauss-Jordan: index arrays and factors
    Matrix* svdW = nullptr;           // singular values, 1-based (cols + 1)
    Matrix* svdV = nullptr;           // right singular vectors (cols x cols)
    Matrix* svdWork = nullptr;        // superdiagonal, then t of the solve
};

MatrixLibraryState& matrixLibrary();

// Frees the kept storage and restores the 0-based default. For tests and
// program end (the pool must still own the blocks).
void resetMatrixLibrary();

}  // namespace dvx
