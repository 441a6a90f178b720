/*
 * dravex_matrix.h - dense real matrices shared with add-on libraries.
 *
 * The Matrix record is one block from GALLOC, zero-filled on creation, laid
 * out byte by byte as below (no padding), because add-ons receive and return
 * matrices through the functions of this header:
 *
 *   offset 0   1 byte    flags; bit 0 (DVX_MATRIX_TEMPORARY): _MATMUL releases
 *                        this operand after use. Other bits are 0.
 *   offset 1   int16     rows
 *   offset 3   int16     cols; 0 means a column vector of `rows` elements
 *   offset 5   doubles   rows * max(cols, 1) elements, column-major: element
 *                        (r, c), 0-based, is double number r + rows * c
 *   end        8 bytes   spare, zero
 *
 * The block size is rows * max(cols, 1) * 8 + 13 bytes (DVX_MATRIX_BYTES).
 *
 * The elements start at offset 5, so they are not 8-byte aligned. Element
 * addresses therefore have the type DvxMatElem, a double whose required
 * alignment is 1; read and write elements through a DvxMatElem pointer (or
 * through MATREF's result directly), never through a plain double pointer.
 *
 * Index base: one global switch of the library decides how MATREF and the
 * other functions that take indices from their caller read them, 0-based
 * (the default) or 1-based. The program sets it; DVXREQUEST runs with the
 * base at 0. _MATMULXX always takes 1-based indices.
 *
 * Ownership: MATDECL's matrix belongs to the caller, who frees it with GFREE.
 * The matrix that _MATMUL returns belongs to the library and is overwritten
 * by the next _MATMUL; copy it to keep it.
 *
 * Errors are reported with the Abort/Retry/Ignore box (_DEBMSG); Abort
 * abandons the current operation, Retry and Ignore continue as described for
 * each function.
 */
#ifndef DRAVEX_MATRIX_H
#define DRAVEX_MATRIX_H

#include <stdint.h>

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

#if defined(__GNUC__) || defined(__clang__)
typedef double DvxMatElem __attribute__((aligned(1)));
#else
typedef double DvxMatElem;
#endif

#define DVX_MATRIX_TEMPORARY 0x01u

#pragma pack(push, 1)
typedef struct Matrix {
    uint8_t flags;
    int16_t rows;
    int16_t cols;
    DvxMatElem elements[]; /* rows * max(cols, 1), then 8 spare bytes */
} Matrix;
#pragma pack(pop)

/* Bytes of the block holding a rows x cols matrix. */
#define DVX_MATRIX_BYTES(rows, cols) \
    ((uint32_t)(rows) * (uint32_t)((cols) > 0 ? (cols) : 1) * 8u + 13u)

/* A new zero matrix of rows x cols (cols 0: a vector of rows elements). */
Matrix* MATDECL(int rows, int cols);

/* Address of element (r, c) under the current index base. An index outside
 * the matrix (for a vector: a column other than the first) shows
 * "Error matrix reference (%d,%d) out of bounds" with the 0-based row and
 * column and returns the address of a scratch element set to 0 that belongs
 * to no matrix, so the access never leaves the library's storage. */
DvxMatElem* MATREF(Matrix* m, int r, int c);

/* dst(i, j) = a(i, j) + b(i, j) for i below the smaller row count and j below
 * the smaller column count of a and b (a vector counts as one column);
 * elements outside dst are skipped. No dimension message. Returns dst. */
Matrix* _MATADD(Matrix* dst, const Matrix* a, const Matrix* b);

/* dst(i, j) = s * a(i, j) over the shape of a (elements outside dst are
 * skipped); dst may be a. Returns dst. */
Matrix* _MATMULS(Matrix* dst, const Matrix* a, double s);

/* The product a x b in the library's result matrix (a.rows x b.cols), which
 * is returned and overwritten by the next call. Afterwards every operand
 * with DVX_MATRIX_TEMPORARY set that is not the result matrix is freed, so
 * products can be chained on temporaries. When a's column count differs
 * from b's row count: "Non conformable matMul!", a is returned unchanged and
 * only a temporary b (other than a) is freed. */
Matrix* _MATMUL(Matrix* a, Matrix* b);

/* The leading aRows x aCols part of a times the leading bRows x bCols part
 * of b, into the leading aRows x bCols part of dst. Needs dst.rows >= aRows,
 * dst.cols >= bCols, aCols == bRows and both parts inside their matrices;
 * otherwise "Error: dimension mismatch (%d,%d)x(%d,%d) in matmul!" (with
 * aCols, aRows, bCols, bRows), dst unchanged and the result null. dst may be
 * a or b. Returns dst. */
Matrix* _MATMULX(Matrix* dst, const Matrix* a, const Matrix* b,
                 int aRows, int aCols, int bRows, int bCols);

/* Sub-block product, all indices 1-based whatever the index base: rows
 * aRow0 .. aRow0+aRows-1 and columns aCol0 .. aCol0+aCols-1 of a times rows
 * bRow0 .. bRow0+bRows-1 and columns bCol0 .. bCol0+bCols-1 of b, into rows
 * 1 .. aRows and columns 1 .. bCols of dst. Needs dst.rows >= aRows,
 * dst.cols >= bCols, aCols == bRows and both blocks inside their matrices;
 * otherwise "Error: dimension mismatch (%d:%d,%d:%d)x(%d:%d,%d:%d) in
 * matmul!" (aCol0, aCols, aRow0, aRows, bCol0, bCols, bRow0, bRows), dst
 * unchanged and the result null. Returns dst. */
Matrix* _MATMULXX(Matrix* dst, const Matrix* a, const Matrix* b,
                  int aRow0, int aRows, int aCol0, int aCols,
                  int bRow0, int bRows, int bCol0, int bCols);

/* Inverts the square matrix a in place by Gauss-Jordan elimination with full
 * pivoting and solves for the b.cols right-hand-side columns of b (b may be
 * null; a b with cols 0 is not touched). Returns 0, or 1 with "Singular
 * Matrix" (a and b then partly transformed). */
int _GAUSSJORDAN(Matrix* a, Matrix* b);

/* Singular value decomposition a = U diag(w) V^T (U written over a). With b
 * (a.rows elements) and x (a.cols elements) solves a x = b in the
 * least-squares sense; x may be b, and a null x means b. Without b the
 * square matrix a is replaced by its pseudo-inverse. Singular values below
 * 1e-12 times the largest are set to zero; returns how many. */
int SINGULARVALUEDECOMP(Matrix* a, Matrix* b, Matrix* x);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_MATRIX_H */
