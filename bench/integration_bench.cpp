// Cost of the integration methods on two diagrams built through the model
// API and run headless:
//   lorenz  3 integrators, gains, two products, sums (13 blocks);
//   chain   200 first-order lags y' = u - y in series fed by a sinusoid
//           (402 blocks).
// Methods: RK4, adaptive RK5, Bulirsch-Stoer, backward Euler. Printed per
// run: ns per block evaluation, diagram evaluations per step and what the
// method should spend (RK4: 1 + 3; RK5: 1 + 10 per trial; Bulirsch-Stoer:
// 1 + n per row; backward Euler: 1 + 1 + 4 per state).
#include <chrono>
#include <cstdio>

#include "app/core_startup.h"
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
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

using bench::make;
using bench::minus;
using bench::param;
using bench::wire;

// Counts the evaluations of one type; divided by its number of blocks, the
// evaluations of the diagram.
struct PassCounter {
    EvaluateFn original = nullptr;
    long long passes = 0;
};
PassCounter gCounter;
void countingRoutine(Node* b) {
    ++gCounter.passes;
    gCounter.original(b);
}

void buildLorenz() {
    const bench::LorenzStates l = bench::buildLorenzSystem();
    Node* plot = make("plot");
    wire(l.x, plot, 1);
    wire(l.y, plot, 2);
    wire(l.z, plot, 3);
}

void buildChain() {
    Node* previous = make("sinusoid");
    for (int i = 0; i < 200; ++i) {
        Node* sum = make("summingJunction");
        Node* y = make("integrator");
        wire(previous, sum, 1);
        wire(y, sum, 2);
        minus(sum, 2);
        wire(sum, y);
        previous = y;
    }
    wire(previous, make("plot"));
}

struct MethodRun {
    int method;
    const char* name;
    double step;
    double end;
};

void measure(const char* diagram, void (*build)(), const char* countedType, const MethodRun& m) {
    resetModelForTests();
    build();
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = m.end;
    s.stepSize = m.step;
    s.method = m.method;
    s.maxTruncationError = 1e-6;
    const BlockType* type = findBlockType(countedType);
    gCounter = PassCounter{type->evaluate, 0};
    setEvaluate(countedType, countingRoutine);
    resetIntegrationCounters();
    const auto t0 = Clock::now();
    goCommand();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    setEvaluate(countedType, gCounter.original);
    const IntegrationCounters& c = integrationCounters();
    int instances = 0;
    const List& order = executionLists().executionList;
    for (int i = 0; i < order.curSize; ++i) instances += static_cast<Node*>(order.items[i])->blockType == type;
    const long long passes = gCounter.passes / (instances > 0 ? instances : 1);
    const long long steps = passes - c.evaluations;   // one run-loop pass per step
    const int blocks = executionLists().executionList.curSize;
    const int states = executionLists().stateBlocks.curSize;
    const double perStep = static_cast<double>(passes) / static_cast<double>(steps);
    char expected[96];
    switch (m.method) {
    case kMethodRK4: std::snprintf(expected, sizeof expected, "4 (1 + 3)"); break;
    case kMethodAdaptiveRK5:
        std::snprintf(expected, sizeof expected, "%.2f (1 + 10 x %.2f trials)",
                      1.0 + 10.0 * static_cast<double>(c.trials) / static_cast<double>(steps),
                      static_cast<double>(c.trials) / static_cast<double>(steps));
        break;
    case kMethodBulirschStoer:
        std::snprintf(expected, sizeof expected, ">= 21 (1 + n per row, %.2f rows)",
                      static_cast<double>(c.trials) / static_cast<double>(steps));
        break;
    default: std::snprintf(expected, sizeof expected, "%d (1 + 1 + 4 x %d states)", 2 + 4 * states, states); break;
    }
    std::printf("%-7s %-15s h=%-6g steps %7lld  %7.2f ns/block  %8.2f evaluations/step  expected %s\n", diagram,
                m.name, m.step, steps, seconds / (static_cast<double>(passes) * blocks) * 1e9, perStep, expected);
}

}  // namespace

int main() {
    dvx::installCore();
    const MethodRun lorenz[] = {
        {kMethodRK4, "RK4", 1e-3, 20},
        {kMethodAdaptiveRK5, "AdaptiveRK5", 0.05, 20},
        {kMethodBulirschStoer, "BulirschStoer", 0.05, 20},
        {kMethodBackwardEuler, "BackwardEuler", 1e-3, 20},
    };
    const MethodRun chain[] = {
        {kMethodRK4, "RK4", 1e-2, 100},
        {kMethodAdaptiveRK5, "AdaptiveRK5", 0.5, 100},
        {kMethodBulirschStoer, "BulirschStoer", 0.5, 100},
        {kMethodBackwardEuler, "BackwardEuler", 1e-2, 2},
    };
    shellState().startupFlags |= kNoEndMessage;
    for (const MethodRun& m : lorenz) measure("lorenz", buildLorenz, "gain", m);
    for (const MethodRun& m : chain) measure("chain", buildChain, "sinusoid", m);
    shutdownModel();
    return 0;
}
