// The compiled program against the simulator on the engine benchmark's
// `chain` diagram: 200 first-order lags y' = u - y in series fed by a
// sinusoid (402 blocks), h = 1e-2 for 100 s, with an export block recording
// the last lag so that the program has work to show. For Euler and RK2:
// the simulator's run (goCommand, best of 3) against the generated program
// built with the run-time library (cc -std=gnu17, without and with -O2),
// timed as a whole process (best of 3), as time per step and the ratio
// simulator / program.
//
// Then the embedded model of the same chain (dravex-codegen --embed, built
// with cc -O2) stepped under RK4 in a small driver, against a hand-written
// C loop of the same equations and staging built the same way: time per
// step of each, best of 5 in one process, and their ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "blocks/data_file.h"
#include "codegen/code_generator.h"
#include "engine/integration.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/wart_lookup.h"

namespace {

using namespace dvx;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

Node* make(const char* name) {
    const BlockType* t = findBlockType(name);
    return createBlock(t, 0, 0, t->inputCount, t->outputCount);
}
void wire(Node* from, Node* to, int port = 1) { connectWarts(outputWart(from, 1), inputWart(to, port)); }

void buildChain(const fs::path& exportFile) {
    Node* previous = make("sinusoid");
    for (int i = 0; i < 200; ++i) {
        Node* sum = make("summingJunction");
        Node* y = make("integrator");
        wire(previous, sum, 1);
        wire(y, sum, 2);
        inputWart(sum, 2)->label = '-';
        wire(sum, y);
        previous = y;
    }
    Node* out = make("export");
    setBlockName(out, exportFile.c_str());
    if (DataFileRecord* r = dataFileRecord(out)) r->maxDataPoints = 0;   // every step
    wire(previous, out);
}

template <typename F>
double bestOf(int n, F f) {
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

fs::path programFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// The hand-written loop: 200 lags y' = u - y in series, u = sin(t), RK4 with
// the simulator's staging.
constexpr const char* kHandLoop = R"(#include <math.h>
#include <stdio.h>
#include <time.h>
#define N 200
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec * 1e-9; }
static void deriv(double t, const double *x, double *d) {
    double u = sin(t);
    int i;
    for (i = 0; i < N; ++i) { d[i] = u - x[i]; u = x[i]; }
}
int main(void) {
    double best = 1e300, sink = 0;
    int r;
    for (r = 0; r < 5; ++r) {
        double x[N] = {0}, x0[N] = {0}, d[N], s0[N], s1[N], s2[N], s3[N], t = 0, h = 1e-2, g = 0.5 * h, carry = 0;
        const double start = now();
        int k, i;
        for (k = 0; k < STEPS; ++k) {
            deriv(t, x, d);
            for (i = 0; i < N; ++i) { s0[i] = d[i] * g; x[i] = x0[i] + s0[i]; }
            deriv(t + g, x, d);
            for (i = 0; i < N; ++i) { s1[i] = 2.0 * d[i] * g; x[i] = x0[i] + 0.5 * s1[i]; }
            deriv(t + g, x, d);
            for (i = 0; i < N; ++i) { s2[i] = 2.0 * d[i] * g; x[i] = x0[i] + s2[i]; }
            deriv(t + h, x, d);
            for (i = 0; i < N; ++i) { s3[i] = d[i] * g; x0[i] = x[i] = x0[i] + (s0[i] + s1[i] + s2[i] + s3[i]) / 3.0; }
            { const double inc = h - carry, next = t + inc; carry = (next - t) - inc; t = next; }
        }
        if (now() - start < best) best = now() - start;
        sink += x[N - 1];
    }
    printf("%.17g %.17g\n", best / STEPS, sink);
    return 0;
}
)";

constexpr const char* kEmbeddedDriver = R"(#include <stdio.h>
#include <time.h>
#include "chain.h"
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec * 1e-9; }
int main(void) {
    static chain_model m;
    double best = 1e300, sink = 0;
    int r, k;
    for (r = 0; r < 5; ++r) {
        double start;
        chain_init(&m);
        start = now();
        for (k = 0; k < STEPS; ++k) chain_step(&m);
        if (now() - start < best) best = now() - start;
        sink += chain_output(&m, 0);
    }
    printf("%.17g %.17g\n", best / STEPS, sink);
    return 0;
}
)";

double timedProgram(const fs::path& dir, const std::string& build) {
    if (std::system(("cd '" + dir.string() + "' && " + build + " 2>/dev/null").c_str()) != 0) return -1;
    const std::string out = (dir / "timing.txt").string();
    if (std::system(("cd '" + dir.string() + "' && ./timed > '" + out + "'").c_str()) != 0) return -1;
    double perStep = -1;
    if (std::FILE* f = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &perStep) != 1) perStep = -1;
        std::fclose(f);
    }
    return perStep;
}

bool embeddedAgainstLoop(const fs::path& dir) {
    SimSettings& s = simSettings();
    s.method = kMethodRK4;
    s.startTime = 0;
    s.endTime = 1e9;   // the driver decides how many steps
    const EmbeddedModel model = generateEmbeddedModel("chain");
    if (!model.refused.empty()) {
        std::printf("embedded chain refused\n");
        return false;
    }
    auto write = [&](const char* name, const std::string& text) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        if (!f) return false;
        std::fwrite(text.data(), 1, text.size(), f);
        return std::fclose(f) == 0;
    };
    if (!write("chain.h", model.header) || !write("chain_model.c", model.source) ||
        !write("driver.c", kEmbeddedDriver) || !write("loop.c", kHandLoop))
        return false;
    const std::string flags = "cc -std=c99 -O2 -ffp-contract=off -DSTEPS=20000 -D_POSIX_C_SOURCE=200809L ";
    const double embedded = timedProgram(dir, flags + "chain_model.c driver.c -lm -o timed");
    const double loop = timedProgram(dir, flags + "loop.c -lm -o timed");
    if (embedded < 0 || loop < 0) {
        std::printf("cannot build the embedded model or the loop\n");
        return false;
    }
    std::printf("chain, RK4: embedded model %.2f us per step; hand-written C loop %.2f us per step "
                "(embedded / loop %.2f)\n",
                embedded * 1e6, loop * 1e6, embedded / loop);
    return true;
}

}  // namespace

int main() {
    installCore();
    initModel();
    shellState().startupFlags |= kNoEndMessage;
    const fs::path dir = fs::temp_directory_path() / ("dravex_codegen_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* f : {"cgen.h", "cgen.c"}) fs::copy_file(programFolder() / f, dir / f, fs::copy_options::overwrite_existing);
    buildChain(dir / "chain.dat");
    const double steps = 10001;
    struct Method { int code; const char* name; };
    for (const Method m : {Method{kMethodEuler, "Euler"}, Method{kMethodRK2, "RK2"}}) {
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = 100;
        s.stepSize = 1e-2;
        s.method = m.code;
        const double simulator = bestOf(3, [] { goCommand(); });
        const std::string source = (dir / "chain.c").string();
        if (!generateCode(source)) return 1;
        std::printf("chain, %s: simulator %.2f us per step", m.name, simulator / steps * 1e6);
        for (const char* flags : {"", "-O2"}) {
            const std::string build = "cd '" + dir.string() + "' && cc -std=gnu17 " + flags +
                                      " chain.c cgen.c -lm -o chain 2>/dev/null";
            if (std::system(build.c_str()) != 0) {
                std::printf("\n  cannot compile the generated program\n");
                return 1;
            }
            const std::string runLine = "cd '" + dir.string() + "' && ./chain";
            const double program = bestOf(3, [&] { (void)std::system(runLine.c_str()); });
            std::printf("; program%s%s %.2f us per step (simulator / program %.2f)", *flags ? " " : "", flags,
                        program / steps * 1e6, simulator / program);
        }
        std::printf("\n");
    }
    if (!embeddedAgainstLoop(dir)) return 1;
    fs::remove_all(dir);
    return 0;
}
