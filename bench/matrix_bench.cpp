// Gauss-Jordan inversion, SVD (pseudo-inverse) and the product at a few
// sizes, then SVD least-squares fits. Prints the median time per call and
// the SVD's time relative to Gauss-Jordan at the same size; both are O(n^3),
// so that ratio should stay roughly constant as n grows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "numerics/matrix.h"

namespace {

using Clock = std::chrono::steady_clock;

Matrix* randomMatrix(int rows, int cols, unsigned seed) {
    Matrix* m = MATDECL(rows, cols);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int i = 0; i < dvx::matElementCount(m); ++i) m->elements[i] = dist(gen);
    return m;
}

// Median seconds per call of `op` run on a fresh copy of `input` each time.
template <typename Op>
double medianSeconds(const Matrix* input, Op op) {
    Matrix* work = dvx::matDuplicate(input);
    std::vector<double> times;
    double total = 0.0;
    while (times.size() < 5 || (total < 0.3 && times.size() < 200)) {
        dvx::matCopyElements(work, input);
        const auto start = Clock::now();
        op(work);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        times.push_back(t);
        total += t;
    }
    dvx::matFree(work);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    std::printf("%-10s %14s %14s %14s %10s\n", "size", "gaussJordan", "svd", "matmul", "svd/gj");
    for (int n : {10, 20, 50, 85, 120, 200, 400}) {
        Matrix* a = randomMatrix(n, n, 100u + n);
        const double gj = medianSeconds(a, [](Matrix* m) { _GAUSSJORDAN(m, nullptr); });
        const double svd = medianSeconds(a, [](Matrix* m) { SINGULARVALUEDECOMP(m, nullptr, nullptr); });
        const double mul = medianSeconds(a, [a](Matrix* m) { _MATMUL(m, a); });
        std::printf("%4dx%-5d %12.1fus %12.1fus %12.1fus %10.1f\n", n, n, gj * 1e6, svd * 1e6,
                    mul * 1e6, svd / gj);
        dvx::matFree(a);
    }
    // Least-squares fits: tall and, beyond 399 columns, wide.
    for (auto [rows, cols] : {std::pair{200, 20}, std::pair{1000, 50}, std::pair{5, 420}}) {
        Matrix* a = randomMatrix(rows, cols, 7u);
        Matrix* b = randomMatrix(rows, 0, 8u);
        Matrix* x = MATDECL(cols, 0);
        const double svd = medianSeconds(a, [b, x](Matrix* m) { SINGULARVALUEDECOMP(m, b, x); });
        std::printf("%4dx%-5d %14s %12.1fus   (least squares)\n", rows, cols, "", svd * 1e6);
        dvx::matFree(a);
        dvx::matFree(b);
        dvx::matFree(x);
    }
    dvx::resetMatrixLibrary();
    return 0;
}
