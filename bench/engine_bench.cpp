// Run-loop and ordering figures of the engine.
//
// Three diagrams are built in memory through the model API and run headless
// with Euler, RK2 and RK4:
//   lorenz  3 integrators, gains, two products, sums (13 blocks), h = 1e-3
//           for 100 s;
//   chain   200 first-order lags y' = u - y in series fed by a sinusoid
//           (402 blocks), h = 1e-2 for 100 s;
//   wide    one sinusoid fanned out to 10,000 gain -> abs chains summed into
//           a display (20,043 blocks), 100 steps. A summing junction holds
//           at most 255 inputs, so the sum is a two-level tree: 40 sums of
//           250 inputs and one of 40.
// For lorenz and chain, two references do the same work in the same run:
//   limit  a hand-written loop on plain arrays;
//   bound  a minimal interpreter - a vector of structs in execution order,
//          a function pointer and input pointers each, one indirect call per
//          block per stage, then the same Euler update.
// Both references follow the engine's method (Euler, RK2's midpoint rule or
// RK4's four slopes, written as the engine writes them, so that the final
// states agree to the last bit), with the output blocks run once per step. Printed per diagram and method:
// ns per block evaluation for each and the ratios engine/bound and
// engine/limit. The run loop's cost per step on an empty diagram and on a
// single integrator. Ordering time of `wide` at 5,000, 10,000 and 20,000
// blocks.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core_startup.h"
#include "engine/compiled_run.h"
#include "engine/execution_lists.h"
#include "engine/integration.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "engine/walktree/order.h"
#include "bench/bench_diagrams.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/wart_lookup.h"

namespace {

using namespace dvx;
using Clock = std::chrono::steady_clock;

volatile double gSink = 0.0;

using bench::make;
using bench::minus;
using bench::param;
using bench::wire;

// Simulated time as the run loop advances it: compensated summation, so
// the references take exactly the engine's steps at exactly its times
// (a plain t += h drifts and may drop or add the last step).
struct StepTimes {
    double t = 0.0;
    double carry = 0.0;
    void advance(double h) {
        const double increment = h - carry;
        const double next = t + increment;
        carry = (next - t) - increment;
        t = next;
    }
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <typename Fn>
double bestOf(int n, Fn fn) {
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        fn();
        best = std::min(best, seconds(t0, Clock::now()));
    }
    return best;
}

// ---- The diagrams ------------------------------------------------------------

using Lorenz = bench::LorenzStates;

Lorenz buildLorenz() {
    const Lorenz l = bench::buildLorenzSystem();
    Node* plot = make("plot");
    wire(l.x, plot, 1);
    wire(l.y, plot, 2);
    wire(l.z, plot, 3);
    return l;
}

constexpr int kLags = 200;

Node* buildChain() {
    Node* source = make("sinusoid");
    Node* previous = source;
    for (int i = 0; i < kLags; ++i) {
        Node* sum = make("summingJunction");
        Node* y = make("integrator");
        wire(previous, sum, 1);
        wire(y, sum, 2);
        minus(sum, 2);
        wire(sum, y);
        previous = y;
    }
    wire(previous, make("plot"));
    return previous;
}

void buildWide(int chains) {
    Node* source = make("sinusoid");
    const int perSum = 250;
    const int sums = (chains + perSum - 1) / perSum;
    Node* top = make("summingJunction", sums);
    for (int s = 0; s < sums; ++s) {
        const int n = std::min(perSum, chains - s * perSum);
        Node* sum = make("summingJunction", n);
        for (int k = 1; k <= n; ++k) {
            Node* g = make("gain");
            Node* a = make("abs");
            wire(source, g);
            wire(g, a);
            wire(a, sum, k);
        }
        wire(sum, top, s + 1);
    }
    wire(top, make("display"));
}

// ---- Running -----------------------------------------------------------------

struct EngineFigure {
    double seconds;
    long evaluations;   // block evaluations over the run
};

// The engine run and the references are kept out of line, so that an
// instruction count (callgrind) gives each one's figure.

// Diagram evaluations per step.
int stagesOf(int method) { return method == kMethodRK4 ? 4 : method == kMethodRK2 ? 2 : 1; }

[[gnu::noinline]] EngineFigure runEngine(double h, double end, int method) {
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = end;
    s.stepSize = h;
    s.method = method;
    long perStep = 0;
    const double t = bestOf(3, [&] {
        goCommand();
        const ExecutionLists& l = executionLists();
        const int stages = stagesOf(method);
        perStep = static_cast<long>(l.executionList.curSize) * stages + l.outputRunList.curSize;
    });
    const long steps = std::lround(end / h) + 1;
    return {t, steps * perStep};
}

// The minimal interpreter: the execution-order blocks, then the output
// blocks (run once per step, at the step's start time, as the engine does).
struct IBlock {
    void (*fn)(IBlock&);
    const double* in[2];
    double out;
    double p;
    double sign2;
};
double gTime = 0.0;
void iSum(IBlock& b) { b.out = *b.in[0] + b.sign2 * *b.in[1]; }
void iGain(IBlock& b) { b.out = b.p * *b.in[0]; }
void iProduct(IBlock& b) { b.out = *b.in[0] * *b.in[1]; }
void iSin(IBlock& b) { b.out = std::sin(gTime); }
void iNothing(IBlock&) {}

struct Interpreter {
    std::vector<IBlock> blocks;      // execution order
    std::vector<IBlock> outputs;     // output blocks
    std::vector<double> states;
    std::vector<double> starts;      // RK2: states at the step start
    std::vector<const double*> derivs;

    void evaluate() {
        for (IBlock& b : blocks) b.fn(b);
    }
    void run(double h, double end, int method) {
        const double limit = end * 1.00000000000001;
        const std::size_t n = states.size();
        for (StepTimes clock; clock.t <= limit; clock.advance(h)) {
            const double t = clock.t;
            gTime = t;
            evaluate();
            for (IBlock& b : outputs) b.fn(b);
            if (method == kMethodEuler) {
                for (std::size_t i = 0; i < n; ++i) states[i] += *derivs[i] * h;
                continue;
            }
            const double g = 0.5 * h;
            if (method == kMethodRK4) {
                rk4(t, h, g);
                continue;
            }
            // Midpoint rule, written as the engine's RK2 writes it.
            for (std::size_t i = 0; i < n; ++i) {
                starts[i] = states[i];
                states[i] = starts[i] + *derivs[i] * g;
            }
            gTime = t + g;
            evaluate();
            for (std::size_t i = 0; i < n; ++i) states[i] = starts[i] + 2.0 * *derivs[i] * g;
        }
    }
    // The four slopes as the engine's RK4 takes them (k0..k3 hold the
    // weighted slopes).
    std::vector<double> k[4];
    void rk4(double t, double h, double g) {
        const std::size_t n = states.size();
        for (auto& ki : k) ki.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            starts[i] = states[i];
            k[0][i] = *derivs[i] * g;
            states[i] = starts[i] + k[0][i];
        }
        gTime = t + g;
        evaluate();
        for (std::size_t i = 0; i < n; ++i) {
            k[1][i] = 2.0 * *derivs[i] * g;
            states[i] = starts[i] + 0.5 * k[1][i];
        }
        evaluate();
        for (std::size_t i = 0; i < n; ++i) {
            k[2][i] = 2.0 * *derivs[i] * g;
            states[i] = starts[i] + k[2][i];
        }
        gTime = t + h;
        evaluate();
        for (std::size_t i = 0; i < n; ++i) {
            k[3][i] = *derivs[i] * g;
            states[i] = starts[i] + (k[0][i] + k[1][i] + k[2][i] + k[3][i]) / 3.0;
        }
    }
};

[[gnu::noinline]] double lorenzBound(double h, double end, int method, double* x) {
    Interpreter in;
    in.states = {1, 1, 1};
    in.starts.assign(3, 0.0);
    in.blocks.reserve(8);
    const double* X = &in.states[0];
    const double* Y = &in.states[1];
    const double* Z = &in.states[2];
    static const double rho = 28;
    auto add = [&](void (*fn)(IBlock&), const double* a, const double* b, double p, double sign2) {
        in.blocks.push_back({fn, {a, b}, 0, p, sign2});
        return &in.blocks.back().out;
    };
    const double* s1 = add(iSum, Y, X, 0, -1);
    const double* dx = add(iGain, s1, nullptr, 10, 0);
    const double* s2 = add(iSum, &rho, Z, 0, -1);
    const double* p1 = add(iProduct, X, s2, 0, 0);
    const double* dy = add(iSum, p1, Y, 0, -1);
    const double* p2 = add(iProduct, X, Y, 0, 0);
    const double* bz = add(iGain, Z, nullptr, 8.0 / 3.0, 0);
    const double* dz = add(iSum, p2, bz, 0, -1);
    in.outputs.push_back({iNothing, {nullptr, nullptr}, 0, 0, 0});
    in.derivs = {dx, dy, dz};
    const double t = bestOf(3, [&] {
        in.states = {1, 1, 1};
        in.run(h, end, method);
    });
    *x = in.states[0];
    return t;
}

// Lorenz right-hand side.
struct Rates {
    double dx, dy, dz;
};
inline Rates lorenzRates(double x, double y, double z) {
    return {10 * (y - x), x * (28 - z) - y, x * y - 8.0 / 3.0 * z};
}

[[gnu::noinline]] double lorenzLimit(double h, double end, int method, double* xOut) {
    double x = 1, y = 1, z = 1;
    const double t = bestOf(3, [&] {
        x = y = z = 1;
        const double limit = end * 1.00000000000001;
        const double g = 0.5 * h;
        for (StepTimes clock; clock.t <= limit; clock.advance(h)) {
            const Rates r = lorenzRates(x, y, z);
            if (method == kMethodEuler) {
                x += r.dx * h;
                y += r.dy * h;
                z += r.dz * h;
                continue;
            }
            if (method == kMethodRK4) {
                const double a0 = r.dx * g, b0 = r.dy * g, c0 = r.dz * g;
                const Rates r2 = lorenzRates(x + a0, y + b0, z + c0);
                const double a1 = 2.0 * r2.dx * g, b1 = 2.0 * r2.dy * g, c1 = 2.0 * r2.dz * g;
                const Rates r3 = lorenzRates(x + 0.5 * a1, y + 0.5 * b1, z + 0.5 * c1);
                const double a2 = 2.0 * r3.dx * g, b2 = 2.0 * r3.dy * g, c2 = 2.0 * r3.dz * g;
                const Rates r4 = lorenzRates(x + a2, y + b2, z + c2);
                const double a3 = r4.dx * g, b3 = r4.dy * g, c3 = r4.dz * g;
                x = x + (a0 + a1 + a2 + a3) / 3.0;
                y = y + (b0 + b1 + b2 + b3) / 3.0;
                z = z + (c0 + c1 + c2 + c3) / 3.0;
                continue;
            }
            const Rates m = lorenzRates(x + r.dx * g, y + r.dy * g, z + r.dz * g);
            x = x + 2.0 * m.dx * g;
            y = y + 2.0 * m.dy * g;
            z = z + 2.0 * m.dz * g;
        }
        gSink = x + y + z;
    });
    *xOut = x;
    return t;
}

[[gnu::noinline]] double chainBound(double h, double end, int method, double* last) {
    Interpreter in;
    in.states.assign(kLags, 0.0);
    in.starts.assign(kLags, 0.0);
    in.blocks.reserve(kLags + 1);
    in.blocks.push_back({iSin, {nullptr, nullptr}, 0, 0, 0});
    const double* previous = &in.blocks.back().out;
    for (int i = 0; i < kLags; ++i) {
        in.blocks.push_back({iSum, {previous, &in.states[i]}, 0, 0, -1});
        in.derivs.push_back(&in.blocks.back().out);
        previous = &in.states[i];
    }
    in.outputs.push_back({iNothing, {nullptr, nullptr}, 0, 0, 0});
    const double t = bestOf(3, [&] {
        in.states.assign(kLags, 0.0);
        in.run(h, end, method);
    });
    *last = in.states.back();
    return t;
}

[[gnu::noinline]] double chainLimit(double h, double end, int method, double* last) {
    std::vector<double> y(kLags), d(kLags), y0(kLags), k0(kLags), k1(kLags), k2(kLags);
    auto rates = [&](double time) {
        d[0] = std::sin(time) - y[0];
        for (int i = 1; i < kLags; ++i) d[i] = y[i - 1] - y[i];
    };
    const double t = bestOf(3, [&] {
        std::fill(y.begin(), y.end(), 0.0);
        const double limit = end * 1.00000000000001;
        const double g = 0.5 * h;
        for (StepTimes clock; clock.t <= limit; clock.advance(h)) {
            const double time = clock.t;
            rates(time);
            if (method == kMethodEuler) {
                for (int i = 0; i < kLags; ++i) y[i] += d[i] * h;
                continue;
            }
            if (method == kMethodRK4) {
                for (int i = 0; i < kLags; ++i) {
                    y0[i] = y[i];
                    k0[i] = d[i] * g;
                    y[i] = y0[i] + k0[i];
                }
                rates(time + g);
                for (int i = 0; i < kLags; ++i) {
                    k1[i] = 2.0 * d[i] * g;
                    y[i] = y0[i] + 0.5 * k1[i];
                }
                rates(time + g);
                for (int i = 0; i < kLags; ++i) {
                    k2[i] = 2.0 * d[i] * g;
                    y[i] = y0[i] + k2[i];
                }
                rates(time + h);
                for (int i = 0; i < kLags; ++i) y[i] = y0[i] + (k0[i] + k1[i] + k2[i] + d[i] * g) / 3.0;
                continue;
            }
            for (int i = 0; i < kLags; ++i) {
                y0[i] = y[i];
                y[i] = y0[i] + d[i] * g;
            }
            rates(time + g);
            for (int i = 0; i < kLags; ++i) y[i] = y0[i] + 2.0 * d[i] * g;
        }
        gSink = y.back();
    });
    *last = y.back();
    return t;
}

// The same run compiled (engine/compiled_run.h): ns per block, ratios to
// the interpreted engine and to the limit, and whether its final value is
// the interpreted run's to the bit.
void reportCompiled(const char* name, const char* method, const EngineFigure& engine, const EngineFigure& compiled,
                    double limit, bool sameBits) {
    const double n = static_cast<double>(compiled.evaluations);
    const double c = compiled.seconds / n * 1e9, l = limit / n * 1e9;
    std::printf("%-7s %-5s compiled %6.2f ns/block  compiled/engine %5.2f  compiled/limit %5.2f  %s\n", name, method,
                c, compiled.seconds / engine.seconds, c / l, sameBits ? "same bits" : "BITS DIFFER");
}

void report(const char* name, const char* method, const EngineFigure& engine, double bound, double limit) {
    const double n = static_cast<double>(engine.evaluations);
    const double e = engine.seconds / n * 1e9, b = bound / n * 1e9, l = limit / n * 1e9;
    std::printf("%-7s %-5s engine %6.2f ns/block  bound %6.2f  limit %6.2f  engine/bound %5.2f  engine/limit %5.2f\n",
                name, method, e, b, l, e / b, e / l);
}

void freshDiagram() {
    resetModelForTests();
    resetRunControlForTests();
}

}  // namespace

struct Method {
    int code;
    const char* name;
};

// Arguments: "lorenz", "chain", "overhead" or "wide" runs only that part,
// and a second one, "Euler", "RK2" or "RK4", only that method (profiling: the
// instruction counts of one method's run under callgrind).
int main(int argc, char** argv) {
    dvx::installCore();
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string onlyMethod = argc > 2 ? argv[2] : "";
    auto wanted = [&](const char* part) { return only.empty() || only == part; };
    initModel();
    shellState().startupFlags |= kNoEndMessage;
    std::vector<Method> methods;
    if (onlyMethod.empty() || onlyMethod == "Euler") methods.push_back({kMethodEuler, "Euler"});
    if (onlyMethod.empty() || onlyMethod == "RK2") methods.push_back({kMethodRK2, "RK2"});
    if (onlyMethod.empty() || onlyMethod == "RK4") methods.push_back({kMethodRK4, "RK4"});

    for (const Method& m : methods) {
        if (!wanted("lorenz")) break;
        freshDiagram();
        Lorenz l = buildLorenz();
        const EngineFigure e = runEngine(1e-3, 100, m.code);
        const double engineX = l.x->out.v.d;
        double bx = 0, lx = 0;
        const double bound = lorenzBound(1e-3, 100, m.code, &bx);
        const double limit = lorenzLimit(1e-3, 100, m.code, &lx);
        report("lorenz", m.name, e, bound, limit);
        std::printf("              x(100): engine %.12g bound %.12g limit %.12g\n", engineX, bx, lx);
        {
            const CompiledRunScope compiled(true);
            const EngineFigure c = runEngine(1e-3, 100, m.code);
            reportCompiled("lorenz", m.name, e, c, limit, l.x->out.v.d == engineX);
        }
    }
    for (const Method& m : methods) {
        if (!wanted("chain")) break;
        freshDiagram();
        Node* last = buildChain();
        const EngineFigure e = runEngine(1e-2, 100, m.code);
        const double engineY = last->out.v.d;
        double by = 0, ly = 0;
        const double bound = chainBound(1e-2, 100, m.code, &by);
        const double limit = chainLimit(1e-2, 100, m.code, &ly);
        report("chain", m.name, e, bound, limit);
        std::printf("              y200(100): engine %.12g bound %.12g limit %.12g\n", engineY, by, ly);
        {
            const CompiledRunScope compiled(true);
            const EngineFigure c = runEngine(1e-2, 100, m.code);
            reportCompiled("chain", m.name, e, c, limit, last->out.v.d == engineY);
        }
    }

    // The compiled chain's start: a run of one step with an empty cache
    // (the compiler builds the object), then as a new process finds it (the
    // object on disk, nothing loaded yet), against the interpreted start.
    if (wanted("compiled-start")) {
        char folder[] = "/tmp/dravex-bench-cache-XXXXXX";
        if (::mkdtemp(folder)) {
            ::setenv("XDG_CACHE_HOME", folder, 1);
            freshDiagram();
            buildChain();
            const auto start = [](bool compiled) {
                resetCompiledRunsForTests();
                const CompiledRunScope scope(compiled);
                SimSettings& s = simSettings();
                s.startTime = 0;
                s.endTime = 0;
                s.stepSize = 1e-2;
                s.method = kMethodRK4;
                const auto t0 = Clock::now();
                goCommand();
                return seconds(t0, Clock::now());
            };
            const double first = start(true);
            const int built = compiledRunCounters().compiles;
            double cached = 1e30, plain = 1e30;
            for (int i = 0; i < 5; ++i) {
                cached = std::min(cached, start(true));
                plain = std::min(plain, start(false));
            }
            std::printf("chain   compiled start: first compile %.1f ms (%d compile), cached start %.2f ms, "
                        "interpreted start %.2f ms: the cache adds %.2f ms\n",
                        first * 1e3, built, cached * 1e3, plain * 1e3, (cached - plain) * 1e3);
            std::filesystem::remove_all(folder);
        }
    }

    // The run loop's own cost per step: an empty diagram (no block is
    // evaluated, no state integrated), and one integrator fed by a const
    // and drawn by a plot (one state pass, one output block per step).
    for (const Method& m : methods) {
        if (!wanted("overhead")) break;
        const long steps = 1000000;
        freshDiagram();
        const double empty = runEngine(1e-3, (steps - 1) * 1e-3, m.code).seconds;
        freshDiagram();
        Node* rate = make("const");
        param(rate, 0, 1.0);
        Node* x = make("integrator");
        wire(rate, x);
        wire(x, make("plot"));
        const double one = runEngine(1e-3, (steps - 1) * 1e-3, m.code).seconds;
        std::printf("overhead %-5s empty diagram %6.2f ns/step  const->integrator->plot %6.2f ns/step\n", m.name,
                    empty / steps * 1e9, one / steps * 1e9);
    }

    for (int chains : {2500, 5000, 10000}) {
        if (!wanted("wide")) break;
        freshDiagram();
        buildWide(chains);
        const double t = bestOf(3, [] { order(false); });
        std::printf("wide    %5d blocks: ordering %7.2f ms (%.1f ns/block)\n", blockCount(), t * 1e3,
                    t / blockCount() * 1e9);
        if (chains == 10000) {
            const EngineFigure e = runEngine(1e-2, 0.99, kMethodEuler);
            std::printf("wide    run: %6.2f ns/block over %ld evaluations\n",
                        e.seconds / static_cast<double>(e.evaluations) * 1e9, e.evaluations);
        }
    }
    shutdownModel();
    return 0;
}
