// One contract, every integration method: the same diagrams run with each
// of the seven methods, with expectations that follow each method's order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "integration_fixture.h"

namespace dvx::test {
namespace {

struct MethodCase {
    int method;
    const char* name;
    double constantSlopeEnd;   // x after dx/dt = 1 from 0 to t = 1, step 0.1
    bool adaptive;
    double convergenceRatio;   // error(h) / error(h/2), 0 for the adaptive ones
};

// Trapezoidal averages the previous step's end slope (0 in the first step)
// with the end slope taken at the old state: a constant slope ends half a
// step behind, and the lag makes it first order on state-dependent
// derivatives.
const MethodCase kMethods[] = {
    {kMethodEuler, "Euler", 1.1, false, 2.0},
    {kMethodTrapezoidal, "Trapezoidal", 1.05, false, 2.0},
    {kMethodRK2, "RK2", 1.1, false, 4.0},
    {kMethodRK4, "RK4", 1.1, false, 16.0},
    {kMethodAdaptiveRK5, "AdaptiveRK5", 1.1, true, 0.0},
    {kMethodBulirschStoer, "BulirschStoer", 1.1, true, 0.0},
    {kMethodBackwardEuler, "BackwardEuler", 1.1, false, 2.0},
};

class EveryMethod : public IntegrationTest, public ::testing::WithParamInterface<MethodCase> {
protected:
    double oscillatorError(double step, double end) {
        resetModelForTests();
        setRange(0.0, end, step, GetParam().method);
        Node* x1 = oscillator().first;
        goCommand();
        return std::fabs(x1->out.v.d - std::cos(runState().simTime));
    }
};

TEST_P(EveryMethod, ConstantSlopeIsIntegratedUpToOneStepPastTheEnd) {
    setRange(0.0, 1.0, 0.1, GetParam().method);
    Node* x = integrator(0.0);
    wire(constant(1.0), x);
    observe(x);
    goCommand();
    EXPECT_NEAR(x->out.v.d, GetParam().constantSlopeEnd, 1e-9);
    EXPECT_NEAR(runState().simTime, 1.1, 1e-9);
    EXPECT_EQ(simSettings().stepSize, 0.1);   // the adaptive methods give it back
}

TEST_P(EveryMethod, LimitedIntegratorStopsAtItsUpperBound) {
    setRange(0.0, 2.0, 0.1, GetParam().method);
    Node* x = integrator(0.0, "limitedIntegrator");
    wire(constant(10.0), x, 1);
    wire(constant(1.0), x, 2);
    wire(constant(-1.0), x, 3);
    observe(x);
    goCommand();
    EXPECT_EQ(x->out.v.d, 1.0);
}

TEST_P(EveryMethod, ResetIntegratorIsHeldAtItsResetValue) {
    setRange(0.0, 1.0, 0.1, GetParam().method);
    Node* x = integrator(0.0, "resetIntegrator");
    wire(constant(1.0), x, 1);
    wire(constant(1.0), x, 2);
    wire(constant(3.0), x, 3);
    Node* seen = gain(1.0);
    wire(x, seen);
    observe(seen);
    double lowest = 1e300, highest = -1e300;
    // The first step of a run evaluates before any state-block pass has run
    // (Trapezoidal evaluates its end before one too): it still sees the
    // initial condition.
    gainCounter().observer = [&](Node* g) {
        if (runState().firstPassPending) return;
        const double v = sigValue(static_cast<const SigElem*>(g->inSignals.items[0]));
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    };
    // The Jacobian of backward Euler perturbs every state, this one too.
    const bool everyStage = GetParam().method != kMethodBackwardEuler;
    goCommand();
    EXPECT_EQ(x->out.v.d, 3.0);
    if (everyStage) {
        EXPECT_EQ(lowest, 3.0);
        EXPECT_EQ(highest, 3.0);
    }
}

TEST_P(EveryMethod, ErrorShrinksWithTheMethodsOrder) {
    if (GetParam().adaptive) GTEST_SKIP() << "step chosen by the method";
    const double coarse = oscillatorError(0.05, 10.0);
    const double fine = oscillatorError(0.025, 10.0);
    const double ratio = coarse / fine;
    std::printf("[ %s ] error %.3g at h=0.05, %.3g at h=0.025, ratio %.2f\n", GetParam().name, coarse, fine,
                ratio);
    EXPECT_GT(ratio, 0.8 * GetParam().convergenceRatio);
    EXPECT_LT(ratio, 1.25 * GetParam().convergenceRatio);
}

INSTANTIATE_TEST_SUITE_P(Methods, EveryMethod, ::testing::ValuesIn(kMethods),
                         [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

// ---- Single-method cases ---------------------------------------------------

using MethodCases = IntegrationTest;

TEST_F(MethodCases, RK4DecayMatchesSevenDigitsAfterOneStep) {
    setRange(0.0, 0.0, 0.1, kMethodRK4);
    Node* x = integrator(1.0);
    Node* minus = gain(-1.0);
    wire(x, minus);
    wire(minus, x);
    observe(x);
    goCommand();
    EXPECT_NEAR(x->out.v.d, 0.9048375, 5e-8);
    EXPECT_NEAR(x->out.v.d, std::exp(-0.1), 1e-7);
}

TEST_F(MethodCases, ResetInputIsReadAsALogicValue) {
    struct Case {
        double reset;
        bool held;
    };
    for (const Case c : {Case{0.5, false}, Case{1.0, true}, Case{-1.0, true}, Case{0.0, false}}) {
        resetModelForTests();
        setRange(0.0, 1.0, 0.1, kMethodEuler);
        Node* x = integrator(0.0, "resetIntegrator");
        wire(constant(1.0), x, 1);
        wire(constant(c.reset), x, 2);
        wire(constant(3.0), x, 3);
        observe(x);
        goCommand();
        EXPECT_NEAR(x->out.v.d, c.held ? 3.0 : 1.1, 1e-9) << c.reset;
    }
}

// The adaptive methods choose steps below the display interval; the output
// blocks must still run at every multiple of it.
TEST_F(MethodCases, AdaptiveMethodsMeetEveryDisplayTime) {
    for (int method : {kMethodAdaptiveRK5, kMethodBulirschStoer}) {
        resetModelForTests();
        setRange(0.0, 5.0, 0.5, method);
        simSettings().maxTruncationError = 1e-11;
        oscillator();
        std::vector<double> shown;
        const EvaluateFn plot = findBlockType("plot")->evaluate;
        setEvaluate("plot", [](Node*) {});
        static std::vector<double>* sink;
        sink = &shown;
        setEvaluate("plot", [](Node*) { sink->push_back(runState().simTime); });
        goCommand();
        setEvaluate("plot", plot);
        ASSERT_EQ(shown.size(), 11u) << method;
        for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_NEAR(shown[k], 0.5 * k, 1e-12) << method << " " << k;
    }
}

struct AdaptiveCase {
    int method;
    const char* name;
    double tolerance;
    double advantage;   // at least this many times fewer evaluations than RK4
};

// RK4's evaluations for the same accuracy: measured with the largest step
// 0.2 / 2^k that is at least as accurate, then scaled back to equal error
// by RK4's order (error ~ h^4).
TEST_F(MethodCases, AdaptiveMethodsHoldTheirToleranceWithFewerEvaluationsThanRK4) {
    const AdaptiveCase cases[] = {
        {kMethodAdaptiveRK5, "RK5", 1e-6, 1.0},
        {kMethodAdaptiveRK5, "RK5", 1e-9, 1.0},
        {kMethodBulirschStoer, "BS", 1e-6, 2.0},
        {kMethodBulirschStoer, "BS", 1e-9, 5.0},
    };
    for (const AdaptiveCase& c : cases) {
        resetModelForTests();
        setRange(0.0, 10.0, 1.0, c.method);
        simSettings().maxTruncationError = c.tolerance;
        Node* x1 = oscillator().first;
        gainCounter().count = 0;
        goCommand();
        const double error = std::fabs(x1->out.v.d - std::cos(runState().simTime));
        const auto adaptiveEvaluations = static_cast<double>(gainCounter().count);
        EXPECT_LT(error, 20.0 * c.tolerance) << c.name;

        double rk4Evaluations = 0.0;
        double rk4Error = 0.0;
        for (double h = 0.2; h > 1e-4; h *= 0.5) {
            resetModelForTests();
            setRange(0.0, 10.0, h, kMethodRK4);
            Node* y1 = oscillator().first;
            gainCounter().count = 0;
            goCommand();
            rk4Error = std::fabs(y1->out.v.d - std::cos(runState().simTime));
            rk4Evaluations = static_cast<double>(gainCounter().count);
            if (rk4Error <= error) break;
        }
        const double equalAccuracy = rk4Evaluations * std::pow(rk4Error / error, 0.25);
        std::printf("[ %s tol %g ] error %.3g with %.0f evaluations; RK4 needs about %.0f (ratio %.2f)\n", c.name,
                    c.tolerance, error, adaptiveEvaluations, equalAccuracy, equalAccuracy / adaptiveEvaluations);
        EXPECT_GT(equalAccuracy / adaptiveEvaluations, c.advantage) << c.name << " " << c.tolerance;
    }
}

TEST_F(MethodCases, RK5SpendsTenEvaluationsPerTrial) {
    setRange(0.0, 1.0, 0.1, kMethodAdaptiveRK5);
    oscillator();
    goCommand();
    const IntegrationCounters& counters = integrationCounters();
    EXPECT_EQ(counters.evaluations, 10 * counters.trials);
    // One run-loop evaluation per step besides.
    EXPECT_EQ(gainCounter().count - counters.evaluations, 11);
}

}  // namespace
}  // namespace dvx::test
