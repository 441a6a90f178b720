// Parameter optimization over whole runs: Rosenbrock's function built as a
// diagram, the gain and time constant of a first-order lag fitted to a step
// response that an independent tool computed (tests/data/
// make_first_order_lag.py), what the parameter unknowns show afterwards,
// and the refusals.
#include <cmath>
#include <cstdio>

#include "engine/read_input.h"
#include "engine/optimizer.h"
#include "solver_fixture.h"

namespace dvx::test {
namespace {

// Builds small diagrams in memory, lets the optimizer run them as whole simulations, and checks
// both the parameters it found and the state it left in the blocks. A test makes its diagram, sets
// the time range, stores the optimizer's settings with optimize(), and only then calls go().
// Results are read from optimizationParameters(), whose entries for the parameters start at index
// 1, from the blocks' outputs and from the run count. Tests that loop over several cases reset the
// model and the execution lists first, so that each case starts without the previous diagram.
class OptimizationTest : public SolverTest {
protected:
    // The start value is a constant block wired to the parameter's input; the optimizer's later
    // values are read from the block's output.
    static Node* parameter(double start) {
        Node* p = make("parameterUnknown");
        wire(constant(start), p);
        return p;
    }
    static Node* costOf(Node* from) {
        Node* c = make("cost");
        wire(from, c);
        return c;
    }
    // Only stores the settings; nothing runs until go(). Method and limit are narrowed to 16 bits,
    // so both must fit that range.
    static void optimize(int method, double tolerance, int limit) {
        OptimizationSettings& o = optimizationSettings();
        o.enabled = true;
        o.methodCode = static_cast<std::int16_t>(method);
        o.tolerance = tolerance;
        o.iterationLimit = static_cast<std::int16_t>(limit);
    }
    // (1 - x)^2 + 100 (y - x^2)^2 as a diagram; returns x and y.
    static std::pair<Node*, Node*> rosenbrockDiagram() {
        // From (-1.2, 1) the cost begins at 2.2^2 + 100 (1 - 1.44)^2 = 4.84 + 19.36 = 24.2, and it
        // is 0 at (1, 1).
        Node* x = parameter(-1.2);
        Node* y = parameter(1.0);
        Node* a = sum({{constant(1.0), '+'}, {x, '-'}});
        Node* b = sum({{y, '+'}, {product({x, x}), '-'}});
        costOf(sum({{product({a, a}), '+'}, {product({constant(100.0), b, b}), '+'}}));
        return {x, y};
    }
    // The lag K / (T s + 1) driven by a unit step, and the integral of its
    // squared distance from the imported response as the cost.
    static std::pair<Node*, Node*> lagFitDiagram() {
        // K is made before T, and the fitting test reads them as parameters 1 and 2. Both start at
        // 1, away from the answers 2 and 0.5.
        Node* gainK = parameter(1.0);
        Node* timeT = parameter(1.0);
        Node* x = make("integrator");
        Node* recipT = make("1/X");
        wire(timeT, recipT);
        // The integrator's input is (K * 1 - x) / T, which is T x' + x = K solved for x'. T enters
        // through its reciprocal, so a start value of 0 would not do.
        Node* drive = product({sum({{product({gainK, constant(1.0)}), '+'}, {x, '-'}}), recipT});
        wire(drive, x);
        Node* data = make("import", 0, 1);
        setBlockName(data, DRAVEX_SOURCE_DIR "/tests/data/first_order_lag_step.dat");
        Node* error = sum({{x, '+'}, {data, '-'}});
        Node* squared = make("integrator");
        wire(product({error, error}), squared);
        costOf(squared);
        return {gainK, timeT};
    }
};

TEST_F(OptimizationTest, PowellFindsRosenbrocksMinimumFromMinus1Point2And1) {
    auto [x, y] = rosenbrockDiagram();
    // The cost depends on the parameters alone and not on time, so a range of zero length is
    // enough for each run.
    setRange(0.0, 0.0, 0.1);
    optimize(kOptimizePowell, 1e-10, 200);
    ASSERT_EQ(go(), 0) << hostLog().lastMessage();
    const std::vector<double>& p = optimizationParameters();
    // Two parameters plus the entry at index 0, which the checks below do not read.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[1], 1.0, 1e-4);
    EXPECT_NEAR(p[2], 1.0, 1e-4);
    EXPECT_NEAR(x->out.v.d, 1.0, 1e-3) << "the last point evaluated, near the minimum";
    EXPECT_NEAR(y->out.v.d, 1.0, 1e-3);
    EXPECT_FALSE(optimizationLimitReached());
    EXPECT_GT(optimizationSettings().runCount, 10);
    EXPECT_FALSE(hostLog().sawMessage("Simulation complete")) << "optimization runs show no end message";
}

TEST_F(OptimizationTest, EachMethodFitsTheLagToTheImportedStepResponse) {
    const struct {
        int method;
        const char* name;
    } table[] = {{kOptimizePowell, "Powell"},
                 {kOptimizePolakRibiere, "Polak-Ribiere"},
                 {kOptimizeFletcherReeves, "Fletcher-Reeves"}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        resetModelForTests();
        resetExecutionListsForTests();
        hostLog().clear();
        auto [gainK, timeT] = lagFitDiagram();
        // The range covers four time constants of the expected lag (2 / 0.5), so the response
        // shows both the rise, which fixes T, and the settled level, which fixes K.
        setRange(0.0, 2.0, 0.01, kMethodRK4);
        optimize(c.method, 1e-9, 100);
        ASSERT_EQ(go(), 0) << hostLog().lastMessage();
        const std::vector<double>& p = optimizationParameters();
        EXPECT_NEAR(p[1] / 2.0, 1.0, 1e-3) << "gain K = 2";
        EXPECT_NEAR(p[2] / 0.5, 1.0, 1e-3) << "time constant T = 0.5";
        EXPECT_FALSE(optimizationLimitReached());
        std::printf("[ fit      ] %s: K = %.6f, T = %.6f in %d whole runs\n", c.name, p[1], p[2],
                    optimizationSettings().runCount);
        if (c.method != kOptimizePowell) {
            EXPECT_EQ(gainK->out.v.d, p[1]) << "the conjugate-gradient methods leave the final point";
            EXPECT_EQ(timeT->out.v.d, p[2]);
        }
    }
}

TEST_F(OptimizationTest, PowellLeavesTheLastEvaluatedPointTheGradientMethodsTheFinalOne) {
    for (int method : {kOptimizePowell, kOptimizeFletcherReeves}) {
        SCOPED_TRACE(method);
        resetModelForTests();
        resetExecutionListsForTests();
        auto [x, y] = rosenbrockDiagram();
        // An observer of x that adds nothing to the cost: it records the
        // value of x every run sees.
        std::vector<double> seen;
        // The Rosenbrock diagram scales by a constant in a product and has no gain block, so the
        // observer added below is the only block that reaches this probe. The probe holds seen by
        // reference, so its runs must stay inside this pass of the loop.
        probe("gain", [&](Node* b) {
            seen.push_back(readInput(b, 1));
            b->out.v.d = 0.0;
        });
        costOf(gain(x, 0.0));
        setRange(0.0, 0.0, 0.1);
        optimize(method, 1e-6, 200);
        ASSERT_EQ(go(), 0) << hostLog().lastMessage();
        ASSERT_FALSE(seen.empty());
        const double finalPoint = optimizationParameters()[1];
        if (method == kOptimizePowell) {
            EXPECT_EQ(x->out.v.d, seen.back());
        } else {
            EXPECT_EQ(x->out.v.d, finalPoint);
            EXPECT_NE(seen.back(), finalPoint) << "the last run was a gradient evaluation";
        }
    }
}

TEST_F(OptimizationTest, AnOptimizationNeedsAParameterAndACost) {
    const struct {
        const char* what;
        int method;
        bool parameter, cost;
    } table[] = {
        {"no cost", kOptimizePowell, true, false},
        {"no parameter", kOptimizePowell, false, true},
        {"Newton over whole runs without either", kOptimizeNewtonRaphson, false, false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        resetModelForTests();
        resetExecutionListsForTests();
        hostLog().clear();
        Node* x = unknownFrom(1.0);
        // An ordinary unknown with its constraint x - 2 is present in every case, which shows that
        // this pair does not stand in for a parameter and a cost.
        constraintOf(sum({{x, '+'}, {constant(-2.0), '+'}}));
        if (c.parameter) constraintOf(parameter(1.0));
        if (c.cost) costOf(constant(1.0));
        simSettings().implicitMethod = kImplicitNewtonRaphson;   // no constraint question
        setRange(0.0, 0.0, 0.1);
        optimize(c.method, 1e-6, 10);
        // A refusal still returns 0; it can be told only from the message, the run count of 0 and
        // the inactive run state.
        EXPECT_EQ(go(), 0);
        ASSERT_EQ(hostLog().messages.size(), 1u);
        EXPECT_EQ(hostLog().messages[0].text, "Need at least 1 globalUnknown and a globalConstraint block");
        EXPECT_EQ(hostLog().messages[0].style, DVX_MB_OK);
        EXPECT_EQ(optimizationSettings().runCount, 0);
        EXPECT_FALSE(runState().active);
    }
}

TEST_F(OptimizationTest, NewtonOverWholeRunsSolvesTheConstraints) {
    Node* x = unknownFrom(1.0);
    Node* c = make("cos");
    wire(x, c);
    constraintOf(sum({{c, '+'}, {x, '-'}}));
    // This pair has no part in the equation for x. It is there because Newton over whole runs is
    // refused without a parameter and a cost, as the test above shows.
    costOf(parameter(0.0));
    setRange(0.0, 0.2, 0.1);
    simSettings().implicitMaxIterations = 20;
    simSettings().implicitTolerance = 1e-12;
    optimize(kOptimizeNewtonRaphson, 1e-6, 10);
    ASSERT_EQ(go(), 0) << hostLog().lastMessage();
    EXPECT_NEAR(x->out.v.d, 0.7390851332151607, 1e-11);
    EXPECT_GT(optimizationSettings().runCount, 3) << "every evaluation is a whole run";
}

TEST_F(OptimizationTest, AnUnknownMethodIsRefusedAfterTheReset) {
    rosenbrockDiagram();
    setRange(0.0, 0.0, 0.1);
    // The diagram has its parameters and its cost, so the method code is the only thing left to
    // refuse.
    optimize(999, 1e-6, 10);
    EXPECT_EQ(go(), 0);
    EXPECT_TRUE(hostLog().sawMessage("Unknown optimization method requested"));
    EXPECT_EQ(optimizationSettings().runCount, 0);
}

}  // namespace
}  // namespace dvx::test
