// The four products: _MATMUL with its kept result and release of temporary
// operands, the leading-part and sub-block products, matMulInto, and their
// shape messages.
#include "matrix_fixture.h"

namespace dvx::test {
namespace {

using MatrixProduct = MatrixTest;

// The first operand is rows x inner and the second inner x cols.
struct Shape {
    int rows, inner, cols;
};

class MatmulShapes : public MatrixTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(MatmulShapes, MatchesTheTextbookProduct) {
    const Shape s = GetParam();
    Matrix* a = random(s.rows, s.inner, 11u + s.rows);
    Matrix* b = random(s.inner, s.cols, 23u + s.cols);
    Matrix* p = _MATMUL(a, b);
    // _MATMUL hands back its first operand when it refuses a product, so this catches a refusal
    // before the result is read.
    ASSERT_NE(p, a);
    EXPECT_EQ(matRows(p), s.rows);
    EXPECT_EQ(matCols(p), s.cols);
    // Each element is a sum of inner products, so the rounding error allowed grows with inner.
    EXPECT_LE(maxDifference(p, referenceProduct(a, b)), 1e-13 * s.inner);

    // Larger than the product on purpose: the result must go to the top left corner with the
    // destination's own column length, not that of the product.
    Matrix* dst = keep(MATDECL(s.rows + 1, s.cols + 2));
    ASSERT_EQ(matMulInto(dst, a, b), dst);
    // Compared exactly: both functions must give the same bits, not just close values.
    for (int i = 0; i < s.rows; ++i)
        for (int j = 0; j < s.cols; ++j) EXPECT_EQ(matGet(dst, i, j), matGet(p, i, j));
    EXPECT_TRUE(testHost().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MatmulShapes,
                         ::testing::Values(Shape{1, 1, 1}, Shape{2, 3, 4}, Shape{5, 1, 5},
                                           Shape{7, 7, 7}, Shape{1, 40, 1}, Shape{33, 17, 9},
                                           Shape{64, 64, 64}));

TEST_F(MatrixProduct, MatrixTimesVectorGivesAVector) {
    Matrix* a = literal({{1, 2}, {3, 4}, {5, 6}});
    Matrix* x = vector({1, -1});
    Matrix* y = _MATMUL(a, x);
    // The product takes over the 0 columns of its second operand, so a vector stays a vector.
    EXPECT_EQ(matCols(y), 0);
    EXPECT_EQ(elementsOf(y), (std::vector<double>{-1, -1, -1}));
}

TEST_F(MatrixProduct, ResultIsKeptAndOverwrittenByTheNextCall) {
    Matrix* a = literal({{2}});
    Matrix* b = literal({{3}});
    Matrix* first = _MATMUL(a, b);
    EXPECT_EQ(matGet(first, 0, 0), 6.0);
    Matrix* second = _MATMUL(b, b);
    // A caller that needs an earlier product must copy it before the next call: first now reads 9,
    // not 6.
    EXPECT_EQ(second, first);  // the same block, resized in place
    EXPECT_EQ(matGet(second, 0, 0), 9.0);
}

TEST_F(MatrixProduct, NonConformableReportsAndReturnsFirstOperand) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    Matrix* b = literal({{1, 2, 3}, {4, 5, 6}});
    const std::vector<double> before = elementsOf(a);
    EXPECT_EQ(_MATMUL(a, b), a);
    EXPECT_EQ(debugMessages(), (std::vector<std::string>{"Non conformable matMul!"}));
    EXPECT_EQ(elementsOf(a), before);
}

TEST_F(MatrixProduct, TemporaryOperandsAreReleasedAfterUse) {
    const std::size_t before = poolStats().blocksInUse;
    // Not passed to keep, because _MATMUL frees both operands and the fixture would free them
    // again.
    Matrix* a = MATDECL(2, 2);
    Matrix* b = MATDECL(2, 2);
    matFill(a, 1.0);
    matFill(b, 2.0);
    matMarkTemporary(a);
    matMarkTemporary(b);
    Matrix* p = _MATMUL(a, b);  // frees a and b
    EXPECT_EQ(matGet(p, 1, 1), 4.0);
    EXPECT_EQ(libraryBlocks(), 1u);  // the kept result
    EXPECT_EQ(poolStats().blocksInUse, before + libraryBlocks());
}

TEST_F(MatrixProduct, SameTemporaryTwiceIsReleasedOnce) {
    Matrix* a = MATDECL(2, 2);
    matFill(a, 1.0);
    matMarkTemporary(a);
    Matrix* p = _MATMUL(a, a);
    EXPECT_EQ(matGet(p, 0, 0), 2.0);
    // The fixture's leak check and the sanitizer catch a double free.
}

TEST_F(MatrixProduct, ChainOnTheResultReadsItIntact) {
    // (A x B) x C and A x (B x C) with the inner result as an operand.
    Matrix* a = random(4, 3, 1);
    Matrix* b = random(3, 5, 2);
    Matrix* c = random(5, 2, 3);
    // Copied because the kept result is overwritten by the products that follow.
    Matrix* ab = copy(_MATMUL(a, b));
    const std::vector<double> expectedLeft = referenceProduct(ab, c);
    // The inner product is the library's kept result and at the same time an operand of the outer
    // call, so the outer product must not be written over it while it is still being read. Below,
    // the same is tried with the second operand.
    Matrix* left = _MATMUL(_MATMUL(a, b), c);
    EXPECT_LE(maxDifference(left, expectedLeft), 1e-14);

    Matrix* bc = copy(_MATMUL(b, c));
    const std::vector<double> expectedRight = referenceProduct(a, bc);
    Matrix* right = _MATMUL(a, _MATMUL(b, c));
    EXPECT_LE(maxDifference(right, expectedRight), 1e-14);
    EXPECT_TRUE(testHost().messages.empty());
}

TEST_F(MatrixProduct, ChainOfTemporariesLeavesOnlyTheResult) {
    const std::size_t before = poolStats().blocksInUse;
    auto temp = [](int r, int c, double v) {
        Matrix* m = MATDECL(r, c);
        matFill(m, v);
        matMarkTemporary(m);
        return m;
    };
    // The four temporaries are held by no variable here, so only the products can free them. The
    // inner result is not marked temporary and has to survive as the library's own block.
    Matrix* p = _MATMUL(_MATMUL(temp(2, 3, 1.0), temp(3, 4, 2.0)), temp(4, 1, 0.5));
    EXPECT_EQ(matRows(p), 2);
    EXPECT_EQ(matCols(p), 1);
    EXPECT_EQ(matGet(p, 0, 0), 12.0);  // 3 * 2 = 6 per element, times 4 * 0.5
    EXPECT_EQ(poolStats().blocksInUse, before + libraryBlocks());
    EXPECT_EQ(libraryBlocks(), 2u);  // result and scratch, traded places
}

TEST_F(MatrixProduct, NonConformableReleasesOnlyATemporarySecondOperand) {
    const std::size_t before = poolStats().blocksInUse;
    Matrix* a = MATDECL(2, 3);
    Matrix* b = MATDECL(2, 3);
    matMarkTemporary(a);
    matMarkTemporary(b);
    EXPECT_EQ(_MATMUL(a, b), a);
    // The refused call returns a, so a must stay allocated although it is marked temporary. Only b
    // is freed, which leaves one block more than before, and the test frees that one itself.
    EXPECT_TRUE(poolBlockIsAllocated(a));
    EXPECT_EQ(poolStats().blocksInUse, before + 1);
    matFree(a);
}

TEST_F(MatrixProduct, LeadingPartProduct) {
    Matrix* a = random(5, 6, 7);
    Matrix* b = random(4, 7, 8);
    Matrix* dst = keep(MATDECL(4, 3));
    matFill(dst, 99.0);
    // The numbers are rows and columns of a, then of b: 3 x 4 times 4 x 2. The operands are stored
    // larger, 5 x 6 and 4 x 7, so the product must step by their real column lengths.
    ASSERT_EQ(_MATMULX(dst, a, b, 3, 4, 4, 2), dst);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += matAt(a, i, k) * matAt(b, k, j);
            EXPECT_NEAR(matGet(dst, i, j), s, 1e-15);
        }
    // The product fills 3 x 2 of the 4 x 3 destination; the last row and the last column keep
    // their fill.
    EXPECT_EQ(matGet(dst, 3, 0), 99.0);
    EXPECT_EQ(matGet(dst, 0, 2), 99.0);
}

TEST_F(MatrixProduct, SubBlockProductUsesOneBasedIndicesWhateverTheBase) {
    Matrix* a = random(6, 6, 9);
    Matrix* b = random(5, 7, 10);
    Matrix* dst = keep(MATDECL(3, 4));
    matFill(dst, 99.0);
    // rows 2..4, columns 3..5 of a times rows 2..4, columns 4..6 of b
    matSetIndexBase(true);
    // The numbers come in pairs of start and count: rows then columns of a, followed by rows then
    // columns of b. So 2, 3 means rows 2 to 4.
    ASSERT_EQ(_MATMULXX(dst, a, b, 2, 3, 3, 3, 2, 3, 4, 3), dst);
    for (int j = 2; j <= 4; ++j)
        for (int i = 4; i <= 6; ++i) {
            double s = 0.0;
            // The row of b is 2 + (k - 3), which pairs column 3 of a with row 2 of b. The extra -
            // 1 turns these numbers into the zero-based ones matAt takes here.
            for (int k = 3; k <= 5; ++k) s += matAt(a, j - 1, k - 1) * matAt(b, 2 + k - 3 - 1, i - 1);
            EXPECT_NEAR(matGet(dst, j - 2, i - 4), s, 1e-15);
        }
    // The block product is 3 x 3, so the fourth column is not touched.
    EXPECT_EQ(matGet(dst, 0, 3), 99.0);
}

TEST_F(MatrixProduct, ProductIntoAnOperandReadsItIntact) {
    Matrix* a = random(3, 3, 4);
    Matrix* b = random(3, 3, 5);
    // Worked out beforehand, since the call replaces a.
    const std::vector<double> expected = referenceProduct(a, b);
    // Writing straight into a would destroy elements of a row that later columns still need. The
    // second half tries the same with the right operand as the destination.
    ASSERT_EQ(matMulInto(a, a, b), a);
    EXPECT_LE(maxDifference(a, expected), 1e-15);
    Matrix* c = random(3, 3, 6);
    Matrix* d = random(3, 3, 7);
    const std::vector<double> expected2 = referenceProduct(c, d);
    ASSERT_EQ(_MATMULX(d, c, d, 3, 3, 3, 3), d);
    EXPECT_LE(maxDifference(d, expected2), 1e-15);
}

// Holds one way to break the shape rules per case; both operands are always 4 x 4.
struct MismatchCase {
    const char* label;
    int dstRows, dstCols;
    int aRows, aCols, bRows, bCols;  // argument values of _MATMULX
    const char* message;
};

class MatmulxMismatch : public MatrixTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(MatmulxMismatch, ReportsWithItsArgumentsAndLeavesDst) {
    const MismatchCase& tc = GetParam();
    Matrix* a = random(4, 4, 1);
    Matrix* b = random(4, 4, 2);
    Matrix* dst = keep(MATDECL(tc.dstRows, tc.dstCols));
    matFill(dst, 5.0);
    EXPECT_EQ(_MATMULX(dst, a, b, tc.aRows, tc.aCols, tc.bRows, tc.bCols), nullptr);
    EXPECT_EQ(debugMessages(), (std::vector<std::string>{tc.message}));
    // The shapes are checked before the first write, so the fill is still whole.
    for (double v : elementsOf(dst)) EXPECT_EQ(v, 5.0);
}

// The message gives columns before rows: a 2 x 3 part appears as (3,2). In the first case 3
// columns meet 2 rows. The next two fail on a destination with a single row or column. The last
// two ask for 5 rows or 6 columns of a 4 x 4 matrix, with a 9 x 9 destination so that only the
// operand is too small.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatmulxMismatch,
    ::testing::Values(
        MismatchCase{"inner", 4, 4, 2, 3, 2, 2, "Error: dimension mismatch (3,2)x(2,2) in matmul!"},
        MismatchCase{"dstRows", 1, 4, 2, 3, 3, 2, "Error: dimension mismatch (3,2)x(2,3) in matmul!"},
        MismatchCase{"dstCols", 4, 1, 2, 3, 3, 2, "Error: dimension mismatch (3,2)x(2,3) in matmul!"},
        MismatchCase{"beyondA", 9, 9, 5, 3, 3, 2, "Error: dimension mismatch (3,5)x(2,3) in matmul!"},
        MismatchCase{"beyondB", 9, 9, 2, 4, 4, 6, "Error: dimension mismatch (4,2)x(6,4) in matmul!"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatrixProduct, SubBlockMismatchMessageOrder) {
    Matrix* a = random(4, 4, 1);
    Matrix* b = random(4, 4, 2);
    Matrix* dst = keep(MATDECL(4, 4));
    // Taken are rows 1 to 2 and columns 2 to 4 of a, with rows 1 to 2 and columns 3 to 4 of b, so
    // 3 columns meet 2 rows. The message shows start:count pairs, columns first: 2:3,1:2 for a.
    EXPECT_EQ(_MATMULXX(dst, a, b, 1, 2, 2, 3, 1, 2, 3, 2), nullptr);
    EXPECT_EQ(debugMessages(),
              (std::vector<std::string>{"Error: dimension mismatch (2:3,1:2)x(3:2,1:2) in matmul!"}));
    // Drops the first message, so that the check below can only see the second.
    testHost().clear();
    // A block reaching past a's last row.
    EXPECT_EQ(_MATMULXX(dst, a, b, 3, 3, 1, 2, 1, 2, 1, 2), nullptr);
    EXPECT_EQ(testHost().lastMessage(), "Error: dimension mismatch (1:2,3:3)x(1:2,1:2) in matmul!");
}

TEST_F(MatrixProduct, MatMulIntoMismatchMessage) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    Matrix* b = literal({{1, 2}, {3, 4}});
    Matrix* dst = keep(MATDECL(2, 2));
    // A refusal gives a null pointer here, unlike _MATMUL, which returns its first operand. The
    // message again puts columns first, so the 2 x 3 matrix appears as (3,2).
    EXPECT_EQ(matMulInto(dst, a, b), nullptr);
    EXPECT_EQ(testHost().lastMessage(), "Error: dimension mismatch (3,2)x(2,2) in matmul!");
}

}  // namespace
}  // namespace dvx::test
