// The linear system block at 200 states: the matrix exponential of a fixed
// 200 x 200 matrix against SciPy's expm of the same matrix (bench/data/
// expm200.bin, written by tests/data/linear/make_fixtures.py), the
// discretization of a 200-state block at run start, and the block's time
// per step against two plain matrix-vector products of the same size (the
// floor: the block does C x + D u and phi x + psi u). Exits non-zero when
// the exponential is off by more than 1e-10 relative.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/core_startup.h"
#include "model/catalogue/catalogue.h"
#include "blocks/linear_discretize.h"
#include "blocks/linear_system.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/model_state.h"
#include "numerics/matrix.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The fixture is a 4-byte integer n, then two blocks of n x n doubles: the matrix, then its
// reference exponential. The bytes are read as they stand, so the file must have the host's byte
// order. On failure main stops at once, as n may already be set and the vectors only partly
// filled.
bool readFixture(int& n, std::vector<double>& m, std::vector<double>& e) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / "expm200.bin";
    std::ifstream in(path, std::ios::binary);
    std::int32_t size = 0;
    // The size is checked before anything is allocated from it: at the limit of 1000 each matrix
    // takes 8 MB.
    if (!in.read(reinterpret_cast<char*>(&size), 4) || size <= 0 || size > 1000) return false;
    n = size;
    m.resize(static_cast<std::size_t>(n) * n);
    e.resize(m.size());
    in.read(reinterpret_cast<char*>(m.data()), static_cast<std::streamsize>(m.size() * 8));
    in.read(reinterpret_cast<char*>(e.data()), static_cast<std::streamsize>(e.size() * 8));
    // A short first read sets the fail bit and the second read then does nothing, so this one test
    // covers both.
    return static_cast<bool>(in);
}

}  // namespace

int main() {
    int n = 0;
    std::vector<double> m, reference;
    if (!readFixture(n, m, reference)) {
        std::fprintf(stderr, "cannot read bench/data/expm200.bin\n");
        return 1;
    }
    std::vector<double> e(m.size());
    auto start = Clock::now();
    dvx::matrixExponential(m.data(), n, 1.0, e.data());
    const double expmSeconds = seconds(start);
    // The largest reference element needs a pass of its own, because each difference is divided by
    // it. With a largest element of 50, the 1e-10 limit allows an absolute difference of 5e-9.
    double largest = 0.0, worst = 0.0, worstElement = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i) largest = std::max(largest, std::fabs(reference[i]));
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double d = std::fabs(e[i] - reference[i]);
        worst = std::max(worst, d / largest);
        // Elementwise error is taken only above the cut-off, since dividing by a tiny reference
        // value would magnify plain rounding. This figure is printed but has no part in the exit
        // code.
        if (std::fabs(reference[i]) > 1e-3 * largest) worstElement = std::max(worstElement, d / std::fabs(reference[i]));
    }
    std::printf("expm %dx%d: %.3f s; largest difference from SciPy %.2e of the largest element, %.2e elementwise "
                "(elements above 1e-3 of the largest)\n",
                n, n, expmSeconds, worst, worstElement);

    // A 200-state block, one input and one output, from the same matrix.
    dvx::installCore();
    dvx::resetModelForTests();
    dvx::Node* block = dvx::createBlockOfType(dvx::findBlockType("stateSpace"), 0, 0);
    dvx::LinearSystemRecord* r = dvx::linearSystemRecord(block);
    r->a = MATDECL(n, n);
    r->b = MATDECL(n, 1);
    r->c = MATDECL(1, n);
    r->d = MATDECL(1, 1);
    std::mt19937 gen(18);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (int j = 0; j < n; ++j) {
        // The fixture is stored by columns: with n = 200, row 3 of column 2 is m[403].
        for (int i = 0; i < n; ++i) dvx::matAt(r->a, i, j) = m[i + static_cast<std::size_t>(j) * n];
        dvx::matAt(r->b, j, 0) = dist(gen);
        dvx::matAt(r->c, 0, j) = dist(gen);
    }
    // Set before prepareSystem discretizes the block, and equal to the 0.01 by which simTime
    // advances in the timed loop.
    dvx::simSettings().stepSize = 0.01;
    start = Clock::now();
    dvx::prepareSystem(block);
    const double prepareSeconds = seconds(start);

    // The block's input list is given the address of this local, so assigning input.v.d changes
    // what the block reads, and the variable must outlive the last evaluation.
    dvx::SigElem input{dvx::kSigDouble, {1.0}};
    _ADDLISTMEMBER(&block->inSignals, &input);
    dvx::RunState& run = dvx::runState();
    const int steps = 20000;
    start = Clock::now();
    for (int k = 0; k < steps; ++k) {
        run.simTime = k * 0.01;
        input.v.d = std::sin(k * 0.01);
        dvx::evaluateLinearSystem(block);
    }
    const double perStep = seconds(start) / steps;

    // Floor: two aligned n x n matrix-vector products.
    std::vector<double> x(static_cast<std::size_t>(n), 0.5), y(static_cast<std::size_t>(n)), phi(m.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) phi[i + static_cast<std::size_t>(j) * n] = dvx::matGet(r->phi, i, j);
    start = Clock::now();
    double sink = 0.0;
    for (int k = 0; k < steps; ++k) {
        for (int pass = 0; pass < 2; ++pass) {
            std::fill(y.begin(), y.end(), 0.0);
            // Going column by column keeps the inner loop on consecutive memory.
            for (int j = 0; j < n; ++j) {
                const double xj = x[j];
                const double* column = phi.data() + static_cast<std::size_t>(j) * n;
                for (int i = 0; i < n; ++i) y[i] += column[i] * xj;
            }
            // The product becomes the next pass's input without a copy; the old vector, now in y,
            // is cleared by the fill above.
            x.swap(y);
            x[0] = std::sin(k * 0.01);
        }
        // Each step's result feeds the sum, which the final print tests, so the compiler cannot
        // discard the products as unused.
        sink += x[1];
    }
    const double floorPerStep = seconds(start) / steps;
    std::printf("200-state block: discretization at run start %.3f s (%.1f x the %dx%d exponential); "
                "%.2f us per step, %.2f x two plain %dx%d matrix-vector products (%.2f us)%s\n",
                prepareSeconds, prepareSeconds / expmSeconds, n, n, perStep * 1e6, perStep / floorPerStep, n, n,
                floorPerStep * 1e6, std::isfinite(sink) ? "" : " (not finite)");
    const bool ok = worst <= 1e-10;
    std::printf("%s: the exponential agrees with SciPy to %s1e-10 relative\n", ok ? "PASS" : "FAIL", ok ? "" : "more than ");
    return ok ? 0 : 1;
}
