// The matrix library against another tool's results: singular values and
// inverses of fixed random 20 x 20 and 120 x 120 matrices, computed by
// NumPy (LAPACK) with tests/data/matrix/make_reference.py, must agree to
// 1e-10 relative to the largest element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dravex.h"
#include "numerics/matrix.h"

namespace dvx {
namespace {

struct Reference {
    int n = 0;
    std::vector<double> matrix;     // row by row
    std::vector<double> singular;   // descending
    std::vector<double> inverse;    // row by row
};

Reference load(const std::string& name) {
    Reference r;
    std::ifstream in(std::string(DRAVEX_SOURCE_DIR) + "/tests/data/matrix/" + name);
    in >> r.n;
    auto read = [&](std::vector<double>& v, int count) {
        v.resize(count);
        for (double& x : v) in >> x;
    };
    read(r.matrix, r.n * r.n);
    read(r.singular, r.n);
    read(r.inverse, r.n * r.n);
    EXPECT_TRUE(in.good()) << name;
    return r;
}

Matrix* fromRows(const std::vector<double>& rows, int n) {
    Matrix* m = matDecl(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) matAt(m, r, c) = rows[r * n + c];
    return m;
}

double largestMagnitude(const std::vector<double>& v) {
    double big = 0.0;
    for (double x : v) big = std::max(big, std::fabs(x));
    return big;
}

// Largest |m(r, c) - rows[r n + c]| relative to the largest reference element.
double relativeDifference(const Matrix* m, const std::vector<double>& rows, int n) {
    double worst = 0.0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) worst = std::max(worst, std::fabs(matGet(m, r, c) - rows[r * n + c]));
    return worst / largestMagnitude(rows);
}

class MatrixReference : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { resetMatrixLibrary(); }
};

TEST_P(MatrixReference, SingularValuesAgree) {
    const Reference ref = load(GetParam());
    Matrix* a = fromRows(ref.matrix, ref.n);
    // With a right-hand side the decomposition keeps the singular values
    // (the pseudo-inverse form replaces them by their reciprocals).
    Matrix* b = matDecl(ref.n, 0);
    EXPECT_EQ(SINGULARVALUEDECOMP(a, b, nullptr), 0);
    matFree(b);
    const Matrix* w = matrixLibrary().svdW;
    std::vector<double> values;
    for (int i = 1; i <= ref.n; ++i) values.push_back(matElement(w, i));
    std::sort(values.begin(), values.end(), std::greater<>());
    const double scale = ref.singular.front();
    for (int i = 0; i < ref.n; ++i) EXPECT_NEAR(values[i], ref.singular[i], 1e-10 * scale) << i;
    matFree(a);
}

TEST_P(MatrixReference, GaussJordanInverseAgrees) {
    const Reference ref = load(GetParam());
    Matrix* a = fromRows(ref.matrix, ref.n);
    ASSERT_EQ(_GAUSSJORDAN(a, nullptr), 0);
    EXPECT_LT(relativeDifference(a, ref.inverse, ref.n), 1e-10);
    matFree(a);
}

TEST_P(MatrixReference, PseudoInverseOfARegularMatrixIsItsInverse) {
    const Reference ref = load(GetParam());
    Matrix* a = fromRows(ref.matrix, ref.n);
    SINGULARVALUEDECOMP(a, nullptr, nullptr);
    EXPECT_LT(relativeDifference(a, ref.inverse, ref.n), 1e-10);
    matFree(a);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MatrixReference, ::testing::Values("random20.txt", "random120.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

}  // namespace
}  // namespace dvx
