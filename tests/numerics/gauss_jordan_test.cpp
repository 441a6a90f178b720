// Gauss-Jordan inversion with full pivoting: residuals over a table of
// sizes (also beyond the historical 85-row work arrays), the pivot tie rule,
// singular matrices and the right-hand-side handling.
#include "matrix_fixture.h"
#include "model/util/recovery.h"

namespace dvx::test {
namespace {

using GaussJordan = MatrixTest;

// max |A X - I| for X = inverse of A.
double inverseResidual(const Matrix* a, const Matrix* x) {
    // The caller passes a copy taken before the inversion, because _GAUSSJORDAN overwrites its
    // matrix. The product is stored by columns, so element (i, j) is at i + rows * j.
    const std::vector<double> p = referenceProduct(a, x);
    double worst = 0.0;
    for (int i = 0; i < a->rows; ++i)
        for (int j = 0; j < a->rows; ++j)
            worst = std::fmax(worst, std::fabs(p[i + a->rows * j] - (i == j ? 1.0 : 0.0)));
    return worst;
}

TEST_F(GaussJordan, InverseAndSolutionsOverSizesOneTo120) {
    for (int n = 1; n <= 120; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        // The seed depends on n, so a failing size can be run again alone with the same numbers.
        Matrix* a = random(n, n, 1000u + n);
        Matrix* original = copy(a);
        Matrix* b = random(n, 3, 2000u + n);
        Matrix* rhs = copy(b);
        ASSERT_EQ(_GAUSSJORDAN(a, b), 0);
        EXPECT_LE(inverseResidual(original, a), 1e-10);
        // A * solution = original right-hand sides.
        EXPECT_LE(maxDifference(rhs, referenceProduct(original, b)), 1e-10);
        // Gives back the four matrices of this size at once; otherwise 480 of them would pile up
        // until TearDown.
        freeKept();
    }
    EXPECT_TRUE(testHost().messages.empty());
}

TEST_F(GaussJordan, DiagonalExample) {
    Matrix* a = literal({{2, 0}, {0, 4}});
    Matrix* b = literal({{2}, {4}});
    ASSERT_EQ(_GAUSSJORDAN(a, b), 0);
    // All values are powers of two or zero, so the results are exact and can be compared with ==.
    EXPECT_EQ(elementsOf(a), (std::vector<double>{0.5, 0, 0, 0.25}));
    EXPECT_EQ(elementsOf(b), (std::vector<double>{1, 1}));
}

TEST_F(GaussJordan, PermutationNeedsRowAndColumnExchanges) {
    // The first pivot is the 3 at (0, 2), which swaps rows 0 and 2. The 2 is then at (0, 1) and
    // swaps rows 0 and 1, after which the 1 is already on the diagonal. The column exchanges at
    // the end must undo both swaps.
    Matrix* a = literal({{0, 0, 3}, {1, 0, 0}, {0, 2, 0}});
    Matrix* original = copy(a);
    ASSERT_EQ(_GAUSSJORDAN(a, nullptr), 0);
    EXPECT_LE(inverseResidual(original, a), 1e-15);
}

TEST_F(GaussJordan, SingularMatrixIsReported) {
    // The pivot 4 turns row 1 into (0.5, 0.25), and element (0, 0) becomes 1 - 0.5 * 2 = 0
    // exactly, so the second pivot is zero without any rounding.
    Matrix* a = literal({{1, 2}, {2, 4}});
    EXPECT_EQ(_GAUSSJORDAN(a, nullptr), 1);
    EXPECT_EQ(debugMessages(), (std::vector<std::string>{"Singular Matrix"}));
}

TEST_F(GaussJordan, NanMatrixIsReportedAsSingular) {
    // Every comparison with NaN is false, so a search for the largest element finds no pivot at
    // all. That has to end in the singular report too.
    Matrix* a = literal({{NAN, NAN}, {NAN, NAN}});
    EXPECT_EQ(_GAUSSJORDAN(a, nullptr), 1);
    EXPECT_EQ(testHost().lastMessage(), "Singular Matrix");
}

TEST_F(GaussJordan, TiesGoToTheLastElementInRowOrder) {
    // Every element ties. The last one, (1, 1), must be the first pivot; the
    // second step then meets a zero pivot. Choosing (0, 0) first would leave
    // [[.5, 1], [-1, 0]] instead.
    Matrix* a = literal({{2, 2}, {2, 2}});
    Matrix* b = literal({{1}, {3}});
    EXPECT_EQ(_GAUSSJORDAN(a, b), 1);
    // Pivot (1, 1) scales row 1 to (1, 0.5) and its right-hand side to 1.5. Row 0 then loses twice
    // that row: 2 - 2 = 0, 0 - 1 = -1 and 1 - 3 = -2.
    EXPECT_EQ(matGet(a, 0, 0), 0.0);
    EXPECT_EQ(matGet(a, 0, 1), -1.0);
    EXPECT_EQ(matGet(a, 1, 0), 1.0);
    EXPECT_EQ(matGet(a, 1, 1), 0.5);
    EXPECT_EQ(elementsOf(b), (std::vector<double>{-2, 1.5}));
}

// The elimination written out row by row, straight from its description;
// the library must agree with it bit for bit, including the partial state
// left by a singular matrix.
int textbookGaussJordan(std::vector<double>& a, std::vector<double>& b, int n, int m) {
    auto A = [&](int r, int c) -> double& { return a[r + n * c]; };
    auto B = [&](int r, int c) -> double& { return b[r + n * c]; };
    // use marks the columns that have had their pivot; prow and pcol remember the exchange of each
    // step for the final reordering.
    std::vector<int> use(n, 0), prow(n), pcol(n);
    for (int step = 0; step < n; ++step) {
        double big = 0.0;
        int irow = -1, icol = -1;
        for (int j = 0; j < n; ++j) {
            // After its exchange a pivot sits at (icol, icol), so the row of that number is
            // finished as well and one array serves for both.
            if (use[j] == 1) continue;
            // The >= lets a later element win a tie and also accepts zeros. As long as no entry is
            // NaN, each step therefore finds a pivot, even in a matrix of zeros.
            for (int k = 0; k < n; ++k)
                if (use[k] == 0 && std::fabs(A(j, k)) >= big) {
                    big = std::fabs(A(j, k));
                    irow = j;
                    icol = k;
                }
        }
        ++use[icol];
        if (irow != icol) {
            for (int c = 0; c < n; ++c) std::swap(A(irow, c), A(icol, c));
            for (int c = 0; c < m; ++c) std::swap(B(irow, c), B(icol, c));
        }
        prow[step] = irow;
        pcol[step] = icol;
        // Returns after the exchange but before any scaling, and skips the final reordering. This
        // is the partial state the library has to match.
        if (A(icol, icol) == 0.0) return 1;
        const double inv = 1.0 / A(icol, icol);
        // The inverse grows in the place of the matrix: with 1 put here, the scaling leaves 1 /
        // pivot. The zero set in the other rows below works the same way.
        A(icol, icol) = 1.0;
        for (int c = 0; c < n; ++c) A(icol, c) *= inv;
        for (int c = 0; c < m; ++c) B(icol, c) *= inv;
        for (int r = 0; r < n; ++r) {
            if (r == icol) continue;
            const double f = A(r, icol);
            A(r, icol) = 0.0;
            for (int c = 0; c < n; ++c) A(r, c) -= A(icol, c) * f;
            for (int c = 0; c < m; ++c) B(r, c) -= B(icol, c) * f;
        }
    }
    // A row exchange in the matrix is a column exchange in its inverse. They are undone from last
    // to first, since later ones act on columns already moved.
    for (int step = n - 1; step >= 0; --step)
        if (prow[step] != pcol[step])
            for (int k = 0; k < n; ++k) std::swap(A(k, prow[step]), A(k, pcol[step]));
    return 0;
}

TEST_F(GaussJordan, AgreesBitForBitWithTheRowByRowElimination) {
    // Small integer entries give many ties and many singular matrices.
    std::mt19937 gen(77);
    std::uniform_int_distribution<int> entry(-2, 2);
    int singular = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // Sizes run from 1 to 6 and right-hand sides from 0 to 2. As 6 is a multiple of 3, each
        // size keeps one count, for instance n = 5 with m = 1.
        const int n = 1 + trial % 6;
        const int m = trial % 3;
        Matrix* a = keep(MATDECL(n, n));
        Matrix* b = keep(MATDECL(n, m));
        for (int i = 0; i < n * n; ++i) a->elements[i] = entry(gen);
        for (int i = 0; i < n * m; ++i) b->elements[i] = entry(gen);
        std::vector<double> ra = elementsOf(a);
        // Not taken with elementsOf: for m = 0 the matrix is a vector of n elements, while the
        // elimination has no right-hand side at all.
        std::vector<double> rb(static_cast<std::size_t>(n) * m);
        for (int i = 0; i < n * m; ++i) rb[i] = b->elements[i];
        const int expected = textbookGaussJordan(ra, rb, n, m);
        // The status is 0 or 1, so the sum counts the singular matrices.
        singular += expected;
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_EQ(_GAUSSJORDAN(a, m > 0 ? b : nullptr), expected);
        EXPECT_EQ(elementsOf(a), ra);
        for (int i = 0; i < n * m; ++i) EXPECT_EQ(matElement(b, i), rb[i]);
    }
    EXPECT_GT(singular, 20);  // the singular path was exercised
}

TEST_F(GaussJordan, VectorRightHandSideIsLeftUntouched) {
    Matrix* a = literal({{4, 1}, {2, 3}});
    Matrix* b = vector({7, 8});
    ASSERT_EQ(_GAUSSJORDAN(a, b), 0);
    // A vector has 0 columns, which leaves no right-hand side to solve for. The inverse is still
    // formed: the determinant is 10, so element (0, 0) is 3 / 10.
    EXPECT_EQ(elementsOf(b), (std::vector<double>{7, 8}));
    EXPECT_NEAR(matGet(a, 0, 0), 0.3, 1e-15);
}

TEST_F(GaussJordan, NonSquareMatrixIsRefused) {
    Matrix* a = literal({{1, 2, 3}, {4, 5, 6}});
    const std::vector<double> before = elementsOf(a);
    EXPECT_EQ(_GAUSSJORDAN(a, nullptr), 1);
    EXPECT_EQ(debugMessages(),
              (std::vector<std::string>{"Error: dimension mismatch (2,3) in Gauss-Jordan!"}));
    // The shape is checked before anything is written.
    EXPECT_EQ(elementsOf(a), before);
}

TEST_F(GaussJordan, AbortUnwindsToTheRecoveryPoint) {
    Matrix* a = literal({{0, 0}, {0, 0}});
    testHost().answer(DVX_IDABORT);
    int result = -1;
    const int code = runAtRecoveryPoint([&] { result = _GAUSSJORDAN(a, nullptr); });
    EXPECT_NE(code, 0);
    // The Abort answer leaves _GAUSSJORDAN through the recovery point, so the assignment never
    // happens and result keeps its -1.
    EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace dvx::test
