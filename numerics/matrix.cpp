// Matrix records: creation, element access under the index base, reshaping,
// and the library's kept state.
#include "numerics/matrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "model/util/messages.h"
#include "model/util/pool.h"

namespace dvx {

namespace {

constexpr const char* kOutOfBounds = "Error matrix reference (%d,%d) out of bounds";

// A shape must fit the record's 16-bit fields.
void checkShape(int& rows, int& cols) {
    // The clamps below keep the later casts to int16_t from changing the value, should execution
    // go on past a failed assert.
    DVX_ASSERT(rows >= 0 && cols >= 0 && rows <= INT16_MAX && cols <= INT16_MAX);
    rows = std::clamp(rows, 0, static_cast<int>(INT16_MAX));
    cols = std::clamp(cols, 0, static_cast<int>(INT16_MAX));
}

// Clears the 8 bytes just past the last element, so the block must be at least that much larger
// than its elements. After a shrink they hold an old value: cutting a vector from 4 rows to 3
// leaves former element 3 there.
void zeroSpare(Matrix* m) {
    unsigned char* end = reinterpret_cast<unsigned char*>(m->elements) +
                         static_cast<std::size_t>(matElementCount(m)) * sizeof(double);
    std::memset(end, 0, 8);
}

// Checks 0-based (r, c) against m; a vector has only column 0, so the
// element stays inside the block.
bool insideMatrix(const Matrix* m, int r, int c) {
    if (!m) return false;
    // As unsigned, a negative index becomes huge (-1 turns into 4294967295), so one comparison
    // rejects both ends of the range.
    if (static_cast<unsigned>(r) >= static_cast<unsigned>(m->rows)) return false;
    return static_cast<unsigned>(c) < static_cast<unsigned>(matColumns(m));
}

// Gives the caller a valid address for a bad index. All such references share this one element,
// and each new one resets it to 0, so a value written there does not last.
DvxMatElem* scratchElement(int r, int c) {
    MatrixLibraryState& s = matrixLibrary();
    _DEBMSG(kOutOfBounds, r, c);
    s.scratch = 0.0;
    return &s.scratch;
}

}  // namespace

MatrixLibraryState& matrixLibrary() {
    static MatrixLibraryState state;
    return state;
}

void resetMatrixLibrary() {
    MatrixLibraryState& s = matrixLibrary();
    for (Matrix* m : {s.productResult, s.productScratch, s.pivotWork, s.svdW, s.svdV, s.svdWork})
        matFree(m);
    // Drops the freed pointers, so the next user allocates again instead of reusing a dead block.
    s = MatrixLibraryState{};
}

bool matSetIndexBase(bool zeroBased) {
    MatrixLibraryState& s = matrixLibrary();
    bool previous = s.zeroBased;
    s.zeroBased = zeroBased;
    return previous;
}

bool matIndexIsZeroBased() { return matrixLibrary().zeroBased; }

void matFree(Matrix* m) {
    if (m) GFREE(m);
}

// The block may move, so the caller must replace its pointer with the result. Changing the row
// count of a matrix with several columns shifts its elements: going from 2x2 to 3x2, the value at
// (0,1), storage index 2, becomes (2,0).
Matrix* matResize(Matrix* m, int rows, int cols) {
    dvx::checkShape(rows, cols);
    auto* grown = static_cast<Matrix*>(GREALLOC(m, DVX_MATRIX_BYTES(rows, cols)));
    grown->rows = static_cast<int16_t>(rows);
    grown->cols = static_cast<int16_t>(cols);
    zeroSpare(grown);
    return grown;
}

Matrix* matDuplicate(const Matrix* m) {
    if (!m) return nullptr;
    Matrix* copy = MATDECL(m->rows, m->cols);
    std::memcpy(copy->elements, m->elements,
                static_cast<std::size_t>(matElementCount(m)) * sizeof(double));
    return copy;
}

void matCopyElements(Matrix* dst, const Matrix* src) {
    const int rows = std::min(matRows(src), matRows(dst));
    const int cols = std::min(matColumns(src), matColumns(dst));
    // Copies by index because the two row counts, and so the column strides, may differ.
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) matAt(dst, r, c) = matAt(src, r, c);
}

void matFill(Matrix* m, double value) {
    const int n = matElementCount(m);
    for (int i = 0; i < n; ++i) m->elements[i] = value;
}

Matrix* matIdentity(int n) {
    Matrix* m = MATDECL(n, n);
    // Only the diagonal is written; the rest relies on MATDECL returning zeroed elements.
    for (int i = 0; i < n; ++i) matAt(m, i, i) = 1.0;
    return m;
}

// Growth frees the old block, so element pointers obtained earlier become invalid. For a 3-row
// vector with cols 0, (4,0) gives 5 rows and still cols 0, while (0,2) gives a 3x3 matrix.
DvxMatElem* matRefGrow(Matrix** mRef, int r, int c) {
    if (!matIndexIsZeroBased()) {
        --r;
        --c;
    }
    if (r < 0 || c < 0) return scratchElement(r, c);
    Matrix* m = *mRef;
    if (!m) {
        m = MATDECL(r + 1, c + 1);
        *mRef = m;
    } else if (r >= m->rows || c >= matColumns(m)) {
        // A vector that gains columns becomes a matrix; one that only gains
        // rows stays a vector.
        const int cols = c >= matColumns(m) ? c + 1 : m->cols;
        Matrix* larger = MATDECL(std::max(matRows(m), r + 1), cols);
        matCopyElements(larger, m);
        matFree(m);
        m = larger;
        *mRef = m;
    }
    return &matAt(m, r, c);
}

}  // namespace dvx

extern "C" {

Matrix* MATDECL(int rows, int cols) {
    dvx::checkShape(rows, cols);
    auto* m = static_cast<Matrix*>(GALLOC(DVX_MATRIX_BYTES(rows, cols)));
    m->rows = static_cast<int16_t>(rows);
    m->cols = static_cast<int16_t>(cols);
    return m;
}

DvxMatElem* MATREF(Matrix* m, int r, int c) {
    // Converting before the check means that index 0 under the 1-based setting becomes -1 and is
    // rejected.
    if (!dvx::matIndexIsZeroBased()) {
        --r;
        --c;
    }
    if (!dvx::insideMatrix(m, r, c)) return dvx::scratchElement(r, c);
    return &dvx::matAt(m, r, c);
}

}  // extern "C"
