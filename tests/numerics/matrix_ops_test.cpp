// Addition, scaling, transposition and norm scaling.
#include "matrix_fixture.h"

namespace dvx::test {
namespace {

using MatrixOps = MatrixTest;

TEST_F(MatrixOps, AddCoversTheCommonShapeOnly) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    Matrix* b = literal({{10, 20}, {30, 40}, {50, 60}});
    // a is 2 x 3 and b is 3 x 2, so only the 2 x 2 corner exists in both. The fill with -1 shows
    // that the rest of the destination is not written.
    Matrix* dst = keep(MATDECL(3, 3));
    matFill(dst, -1.0);
    EXPECT_EQ(_MATADD(dst, a, b), dst);
    EXPECT_EQ(matGet(dst, 0, 0), 11.0);
    EXPECT_EQ(matGet(dst, 0, 1), 22.0);
    EXPECT_EQ(matGet(dst, 1, 0), 34.0);
    EXPECT_EQ(matGet(dst, 1, 1), 45.0);
    EXPECT_EQ(matGet(dst, 2, 0), -1.0);  // beyond a's rows
    EXPECT_EQ(matGet(dst, 0, 2), -1.0);  // beyond b's columns
    EXPECT_TRUE(testHost().messages.empty());
}

TEST_F(MatrixOps, AddOfVectorsAddsTheirOneColumn) {
    Matrix* a = vector({1, 2, 3});
    Matrix* b = vector({0.5, 0.25, 0.125});
    // The destination is also the first operand, which works because each sum needs only the
    // element it replaces. The 0 columns of a vector must count as one, or nothing would be added.
    _MATADD(a, a, b);
    EXPECT_EQ(elementsOf(a), (std::vector<double>{1.5, 2.25, 3.125}));
}

TEST_F(MatrixOps, AddIntoSmallerDestinationStaysInside) {
    Matrix* a = literal({{1, 2}, {3, 4}});
    // The destination limits the area too: only 1 + 1 is stored, and the other three sums have no
    // place.
    Matrix* dst = keep(MATDECL(1, 1));
    _MATADD(dst, a, a);
    EXPECT_EQ(matGet(dst, 0, 0), 2.0);
}

TEST_F(MatrixOps, ScaleInPlaceAndIntoAnother) {
    Matrix* a = literal({{1, -2}, {3, 4}});
    Matrix* dst = keep(MATDECL(2, 2));
    EXPECT_EQ(_MATMULS(dst, a, 2.0), dst);
    // elementsOf reads in storage order, which runs down the columns: 1, 3, -2, 4 before the
    // scaling.
    EXPECT_EQ(elementsOf(dst), (std::vector<double>{2, 6, -4, 8}));
    EXPECT_EQ(_MATMULS(a, a, -0.5), a);
    EXPECT_EQ(elementsOf(a), (std::vector<double>{-0.5, -1.5, 1, -2}));
}

TEST_F(MatrixOps, TransposeInPlaceSwapsAcrossTheDiagonal) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    transpose2(a, a);
    // Since storage runs by columns, the transposed matrix reads 1 to 9 in order.
    EXPECT_EQ(elementsOf(a), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(testHost().messages.empty());
}

TEST_F(MatrixOps, TransposeIntoOtherShape) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    Matrix* t = keep(MATDECL(3, 2));
    transpose2(t, a);
    EXPECT_EQ(matGet(t, 2, 0), 3.0);
    EXPECT_EQ(matGet(t, 0, 1), 4.0);
    EXPECT_EQ(matGet(t, 2, 1), 6.0);
}

TEST_F(MatrixOps, TransposeOfMismatchedShapesReportsAndChangesNothing) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    const std::vector<double> before = elementsOf(a);
    // A 2 x 3 matrix would need a 3 x 2 destination, so it can't be its own.
    transpose2(a, a);
    EXPECT_EQ(debugMessages(), (std::vector<std::string>{"Bad args to transpose2"}));
    EXPECT_EQ(elementsOf(a), before);
}

// halvings is the expected return value: how often the matrix is halved until its norm is no
// longer above limit.
struct NormCase {
    std::vector<double> rowMajor;
    int rows, cols;
    double limit;
    int halvings;
};

class ScaleToNorm : public MatrixTest, public ::testing::WithParamInterface<NormCase> {};

TEST_P(ScaleToNorm, HalvesUntilWithinLimitAndScales) {
    const NormCase& tc = GetParam();
    Matrix* m = keep(MATDECL(tc.rows, tc.cols));
    for (int i = 0; i < tc.rows; ++i)
        for (int j = 0; j < tc.cols; ++j) matAt(m, i, j) = tc.rowMajor[i * tc.cols + j];
    EXPECT_EQ(matScaleToNorm(m, tc.limit), tc.halvings);
    // A power of two changes only the exponent, so the scaled elements can be compared exactly.
    const double factor = std::ldexp(1.0, -tc.halvings);
    for (int i = 0; i < tc.rows; ++i)
        for (int j = 0; j < tc.cols; ++j)
            EXPECT_EQ(matGet(m, i, j), tc.rowMajor[i * tc.cols + j] * factor);
}

// The norm is the largest sum of absolute values in a row. The third case tells it from a column
// norm: its rows give 2 and 8, and 8 reaches 1 after three halvings, while its first column gives
// 9 and would need four. The last case goes from 1024 = 2^10 to 0.5 = 2^-1, which takes 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleToNorm,
    ::testing::Values(NormCase{{3, 4}, 1, 2, 1.0, 3},           // 7 -> 0.875
                      NormCase{{0.25, -0.5}, 1, 2, 1.0, 0},     // already within
                      NormCase{{1, 1, -8, 0}, 2, 2, 1.0, 3},    // the larger row counts
                      NormCase{{1, 0, 0, 1}, 2, 2, 1.0, 0},     // exactly at the limit
                      NormCase{{0, 0}, 1, 2, -1.0, 0},          // zero norm never loops
                      NormCase{{1024}, 1, 1, 0.5, 11}));

TEST_F(MatrixOps, ScaleToNormLeavesInfiniteNormAlone) {
    Matrix* m = literal({{INFINITY, 1}});
    // Half of infinity is still infinity, so halving would never end. The count must be 0 and the
    // finite element must stay as it was.
    EXPECT_EQ(matScaleToNorm(m, 1.0), 0);
    EXPECT_EQ(matGet(m, 0, 1), 1.0);
}

}  // namespace
}  // namespace dvx::test
