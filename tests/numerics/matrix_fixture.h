// Shared helpers for the matrix library tests: a fixture that checks every
// test gives back all the pool blocks it took, literal and random matrices
// with fixed seeds, and the residual measures the checks use.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "model/util/pool.h"
#include "numerics/matrix.h"
#include "support/scripted_host.h"

namespace dvx::test {

// Starts every test with the library's kept storage released and the index
// base at 0; at the end releases it again and checks that no block of the
// pool is left behind (a leaked temporary shows up here, and under the
// sanitizer build also to LeakSanitizer).
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMatrixLibrary();
        blocksAtStart_ = poolStats().blocksInUse;
    }
    void TearDown() override {
        freeKept();
        resetMatrixLibrary();
        EXPECT_EQ(poolStats().blocksInUse, blocksAtStart_) << "matrix blocks leaked";
    }

    // Freed at the end of the test.
    Matrix* keep(Matrix* m) {
        owned_.push_back(m);
        return m;
    }

    void freeKept() {
        for (Matrix* m : owned_) matFree(m);
        owned_.clear();
    }

    // A matrix from rows written out row by row, freed at the end.
    Matrix* literal(std::initializer_list<std::initializer_list<double>> rows) {
        const int r = static_cast<int>(rows.size());
        const int c = static_cast<int>(rows.begin()->size());
        Matrix* m = keep(MATDECL(r, c));
        int i = 0;
        for (const auto& row : rows) {
            int j = 0;
            for (double v : row) matAt(m, i, j++) = v;
            ++i;
        }
        return m;
    }

    Matrix* vector(std::initializer_list<double> values) {
        Matrix* m = keep(MATDECL(static_cast<int>(values.size()), 0));
        int i = 0;
        for (double v : values) m->elements[i++] = v;
        return m;
    }

    // Elements uniform in [-1, 1] from a fixed seed.
    Matrix* random(int rows, int cols, unsigned seed) {
        Matrix* m = keep(MATDECL(rows, cols));
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (int i = 0; i < matElementCount(m); ++i) m->elements[i] = dist(gen);
        return m;
    }

    Matrix* copy(const Matrix* m) { return keep(matDuplicate(m)); }

    // Pool blocks the library keeps between calls.
    static std::size_t libraryBlocks() {
        const MatrixLibraryState& s = matrixLibrary();
        std::size_t n = 0;
        for (const Matrix* m :
             {s.productResult, s.productScratch, s.pivotWork, s.svdW, s.svdV, s.svdWork})
            n += m != nullptr;
        return n;
    }

    // Messages shown through the Abort/Retry/Ignore box.
    static std::vector<std::string> debugMessages() {
        std::vector<std::string> texts;
        for (const auto& msg : testHost().messages)
            if ((msg.style & DVX_MB_TYPEMASK) == DVX_MB_ABORTRETRYIGNORE) texts.push_back(msg.text);
        return texts;
    }

private:
    std::size_t blocksAtStart_ = 0;
    std::vector<Matrix*> owned_;
};

// Textbook product, independent of the library's kernel.
inline std::vector<double> referenceProduct(const Matrix* a, const Matrix* b) {
    const int rows = a->rows, inner = matColumns(a), cols = matColumns(b);
    std::vector<double> p(static_cast<std::size_t>(rows) * cols, 0.0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            double s = 0.0;
            for (int k = 0; k < inner; ++k) s += matAt(a, i, k) * matAt(b, k, j);
            p[i + static_cast<std::size_t>(rows) * j] = s;
        }
    return p;
}

// Largest |x(i, j) - y(i, j)| over the shape of x.
inline double maxDifference(const Matrix* x, const std::vector<double>& y) {
    double d = 0.0;
    for (int i = 0; i < matElementCount(x); ++i)
        d = std::fmax(d, std::fabs(x->elements[i] - y[static_cast<std::size_t>(i)]));
    return d;
}

inline std::vector<double> elementsOf(const Matrix* m) {
    std::vector<double> v;
    for (int i = 0; i < matElementCount(m); ++i) v.push_back(matElement(m, i));
    return v;
}

}  // namespace dvx::test
