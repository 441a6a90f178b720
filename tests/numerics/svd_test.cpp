// Singular value decomposition: reconstruction and orthogonality over a
// table of shapes (also more than 399 columns, and fewer rows than columns),
// least-squares solutions, the pseudo-inverse of rank-deficient matrices and
// the failure paths.
#include "matrix_fixture.h"

namespace dvx::test {
namespace {

using Svd = MatrixTest;

// The decomposition SINGULARVALUEDECOMP leaves behind: U in a, w and V in
// the library's kept storage.
struct Factors {
    // Both pointers are borrowed: u is the caller's matrix and v the library's own, so the factors
    // must be used before the next decomposition. The singular values are copied.
    const Matrix* u;
    const Matrix* v;
    std::vector<double> w;
};

Factors factorsAfterCall(const Matrix* u) {
    const MatrixLibraryState& s = matrixLibrary();
    Factors f{u, s.svdV, {}};
    // The library stores the singular values from element 1 on, so element 1 of svdW becomes w[0]
    // here.
    for (int i = 1; i <= matColumns(u); ++i) f.w.push_back(matElement(s.svdW, i));
    return f;
}

double reconstructionError(const Factors& f, const Matrix* a) {
    const int m = a->rows, n = matColumns(a);
    double worst = 0.0;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            // Element (i, j) of U W V^T. V is kept untransposed, hence the index (j, k).
            for (int k = 0; k < n; ++k) s += matAt(f.u, i, k) * f.w[k] * matAt(f.v, j, k);
            worst = std::fmax(worst, std::fabs(s - matAt(a, i, j)));
        }
    return worst;
}

// max |X^T X - I| over the given columns of X.
double orthogonalityError(const Matrix* x, const std::vector<int>& columns) {
    double worst = 0.0;
    for (int p : columns)
        for (int q : columns) {
            double s = 0.0;
            for (int i = 0; i < x->rows; ++i) s += matAt(x, i, p) * matAt(x, i, q);
            // A column times itself must give 1, and two different columns must give 0.
            worst = std::fmax(worst, std::fabs(s - (p == q ? 1.0 : 0.0)));
        }
    return worst;
}

std::vector<int> allColumns(int n) {
    std::vector<int> c(n);
    for (int i = 0; i < n; ++i) c[i] = i;
    return c;
}

struct SvdShape {
    int rows, cols;
};

class SvdShapes : public MatrixTest, public ::testing::WithParamInterface<SvdShape> {};

TEST_P(SvdShapes, ReconstructsWithOrthonormalFactors) {
    const SvdShape s = GetParam();
    Matrix* a = random(s.rows, s.cols, 500u + 7u * s.rows + s.cols);
    // The call overwrites a with U, so the matrix to compare with is copied first.
    Matrix* original = copy(a);
    // The right-hand side is there to keep the singular values in w; without one the call forms
    // the pseudo-inverse and the factors could not be multiplied back.
    Matrix* rhs = random(s.rows, 0, 1);
    Matrix* x = keep(MATDECL(s.cols, 0));
    const int zeroed = SINGULARVALUEDECOMP(a, rhs, x);
    EXPECT_TRUE(testHost().messages.empty());
    // The return value counts the singular values set to zero. A 3 x 7 matrix has rank 3 at most,
    // which gives 4; a 10 x 4 one gives 0.
    EXPECT_EQ(zeroed, std::max(0, s.cols - s.rows));

    const Factors f = factorsAfterCall(a);
    for (double w : f.w) EXPECT_GE(w, 0.0);
    EXPECT_LE(reconstructionError(f, original), 1e-12 * std::max(s.rows, s.cols));
    EXPECT_LE(orthogonalityError(f.v, allColumns(s.cols)), 1e-12 * s.cols);
    std::vector<int> nonZero;
    for (int j = 0; j < s.cols; ++j)
        if (f.w[j] != 0.0) nonZero.push_back(j);
    EXPECT_EQ(static_cast<int>(nonZero.size()), std::min(s.rows, s.cols));
    EXPECT_LE(orthogonalityError(f.u, nonZero), 1e-12 * s.rows);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SvdShapes,
                         ::testing::Values(SvdShape{1, 1}, SvdShape{2, 2}, SvdShape{3, 2},
                                           SvdShape{5, 5}, SvdShape{10, 4}, SvdShape{20, 20},
                                           SvdShape{40, 13}, SvdShape{64, 64}, SvdShape{3, 7},
                                           SvdShape{1, 5}, SvdShape{5, 420}),
                         [](const auto& info) {
                             return std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.cols);
                         });

TEST_F(Svd, LeastSquaresSolutionSatisfiesTheNormalEquations) {
    // Thirty equations for five unknowns have in general no exact solution, so the test asks for a
    // residual at right angles to each column of the matrix.
    const int m = 30, n = 5;
    Matrix* a = random(m, n, 41);
    Matrix* original = copy(a);
    Matrix* b = random(m, 0, 42);
    Matrix* bCopy = copy(b);
    Matrix* x = keep(MATDECL(n, 0));
    EXPECT_EQ(SINGULARVALUEDECOMP(a, b, x), 0);
    // With a separate x the right-hand side must come back unchanged.
    EXPECT_EQ(elementsOf(b), elementsOf(bCopy));
    // A^T (A x - b) = 0
    const std::vector<double> ax = referenceProduct(original, x);
    for (int j = 0; j < n; ++j) {
        double g = 0.0;
        for (int i = 0; i < m; ++i) g += matAt(original, i, j) * (ax[i] - bCopy->elements[i]);
        EXPECT_NEAR(g, 0.0, 1e-12);
    }
}

TEST_F(Svd, SolutionMayOverwriteTheRightHandSide) {
    Matrix* a = random(8, 4, 51);
    Matrix* a2 = copy(a);
    Matrix* b = random(8, 0, 52);
    Matrix* x = keep(MATDECL(4, 0));
    SINGULARVALUEDECOMP(a, b, x);
    // b is both the input and the output here. Its first four elements receive the solution and
    // must equal x exactly, as the same numbers go through the same steps.
    SINGULARVALUEDECOMP(a2, b, b);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(matElement(b, i), matElement(x, i));
}

TEST_F(Svd, SquareSystemMatchesGaussJordan) {
    Matrix* a = random(6, 6, 61);
    Matrix* inverse = copy(a);
    Matrix* b = random(6, 0, 62);
    Matrix* x = keep(MATDECL(6, 0));
    SINGULARVALUEDECOMP(a, b, x);
    // The inverse replaces the copy in place, which gives a second route to the solution that does
    // not use the decomposition.
    ASSERT_EQ(_GAUSSJORDAN(inverse, nullptr), 0);
    const std::vector<double> expected = referenceProduct(inverse, b);
    EXPECT_LE(maxDifference(x, expected), 1e-12);
}

TEST_F(Svd, PseudoInverseOfRankDeficientMatrixMeetsMoorePenrose) {
    // A = B C with B 6 x 2 and C 2 x 6: rank 2.
    Matrix* factorB = random(6, 2, 71);
    Matrix* factorC = random(2, 6, 72);
    // The product lies in storage the library keeps for itself, so the test takes a copy of its
    // own before it multiplies again.
    Matrix* original = copy(_MATMUL(factorB, factorC));
    Matrix* a = copy(original);
    // Six columns less rank 2 leaves four singular values to be zeroed.
    EXPECT_EQ(SINGULARVALUEDECOMP(a, nullptr, nullptr), 4);
    EXPECT_TRUE(testHost().messages.empty());

    Matrix* ap = copy(a);  // A+
    // The conditions checked are A A+ A = A, A+ A A+ = A+ and the symmetry of A A+ and A+ A.
    Matrix* aApA = copy(_MATMUL(copy(_MATMUL(original, ap)), original));
    EXPECT_LE(maxDifference(aApA, elementsOf(original)), 1e-12);
    Matrix* apAAp = copy(_MATMUL(copy(_MATMUL(ap, original)), ap));
    EXPECT_LE(maxDifference(apAAp, elementsOf(ap)), 1e-10);
    for (const Matrix* p : {copy(_MATMUL(original, ap)), copy(_MATMUL(ap, original))})
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) EXPECT_NEAR(matGet(p, i, j), matAt(p, j, i), 1e-12);
}

TEST_F(Svd, TinySingularValueIsZeroedInThePseudoInverse) {
    Matrix* a = literal({{1, 0}, {0, 1e-13}});
    EXPECT_EQ(SINGULARVALUEDECOMP(a, nullptr, nullptr), 1);
    EXPECT_NEAR(matGet(a, 0, 0), 1.0, 1e-15);
    EXPECT_EQ(matGet(a, 0, 1), 0.0);
    EXPECT_EQ(matGet(a, 1, 0), 0.0);
    // Had the small singular value been kept, its reciprocal would put 1e13 here.
    EXPECT_EQ(matGet(a, 1, 1), 0.0);
}

TEST_F(Svd, PseudoInverseOfNonSquareMatrixReportsAndKeepsU) {
    Matrix* a = random(4, 2, 81);
    Matrix* original = copy(a);
    // The 0 only says that no singular value was zeroed. That the pseudo-inverse could not be
    // formed shows in the messages, not in the return value.
    EXPECT_EQ(SINGULARVALUEDECOMP(a, nullptr, nullptr), 0);
    EXPECT_EQ(debugMessages(),
              (std::vector<std::string>{"Bad args to transpose2", "Non conformable matMul!"}));
    // a still holds U; V's columns carry 1/w now, so check U alone.
    EXPECT_LE(orthogonalityError(a, {0, 1}), 1e-13);
    (void)original;
}

TEST_F(Svd, NonConvergenceIsReportedAndTheCallReturns) {
    // The NaN spreads through the arithmetic, so the iteration cannot converge and must end at its
    // limit.
    Matrix* a = literal({{NAN, 1}, {2, 3}});
    Matrix* b = vector({1, 1});
    SINGULARVALUEDECOMP(a, b, b);
    EXPECT_EQ(debugMessages(), (std::vector<std::string>{"SVD: No convergence!"}));
}

TEST_F(Svd, KeepsTheCallersIndexBase) {
    Matrix* a = random(3, 3, 91);
    matSetIndexBase(false);
    SINGULARVALUEDECOMP(a, nullptr, nullptr);
    // The caller's base 1 must be in force again after the call, whatever base the library works
    // with inside.
    EXPECT_FALSE(matIndexIsZeroBased());
    matSetIndexBase(true);
}

TEST_F(Svd, TooShortVectorsAreReported) {
    Matrix* a = random(4, 3, 92);
    const std::vector<double> before = elementsOf(a);
    Matrix* b = vector({1, 2});
    Matrix* x = keep(MATDECL(3, 0));
    // Two elements do not match the four rows of a. The return value is 0 as for a full-rank
    // success, so the message is what tells the failure.
    EXPECT_EQ(SINGULARVALUEDECOMP(a, b, x), 0);
    EXPECT_EQ(testHost().lastMessage(), "Error: dimension mismatch (4,3)x(2,3) in SVD!");
    // The lengths have to be checked before the decomposition begins to overwrite a.
    EXPECT_EQ(elementsOf(a), before);
}

}  // namespace
}  // namespace dvx::test
