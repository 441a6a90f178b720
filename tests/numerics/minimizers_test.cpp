// The minimizers on functions with known minima (Rosenbrock's valley, a
// scaled quadratic), and their stated departures: Powell's zero start, the
// flat-objective bracketing, the iteration limits and the stop test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/minimizers.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

using test::testHost;

// Parameters count from 1 and p[0] is not used, so two parameters take a vector of three. The
// minimum is 0 at (1, 1); at the start (-1.2, 1) used below the value is 4.84 + 19.36 = 24.2.
double rosenbrock(const ParameterVector& p) {
    const double a = 1.0 - p[1], b = p[2] - p[1] * p[1];
    return a * a + 100.0 * b * b;
}

// The minimum is 0 at (3, -1); the factor 10 makes the bowl steeper in the second parameter than
// in the first.
double quadratic(const ParameterVector& p) {
    return (p[1] - 3.0) * (p[1] - 3.0) + 10.0 * (p[2] + 1.0) * (p[2] + 1.0);
}

class MinimizerTest : public ::testing::Test {
protected:
    // Objective and limits are set through free functions and outlast a test, so they are reset on
    // both sides of it.
    void SetUp() override { resetMinimizersForTests(); }
    void TearDown() override { resetMinimizersForTests(); }
    // Installs f wrapped so that each point is recorded, together with a stop test that counts
    // those points. Both lambdas hold this and may be called only while the fixture exists.
    void use(double (*f)(const ParameterVector&)) {
        setMinimizerObjective({[this, f](const ParameterVector& p) {
                                   points.push_back(p);
                                   return f(p);
                               },
                               [this] { return stopAfter >= 0 && static_cast<long>(points.size()) >= stopAfter; },
                               nullptr});
    }
    std::vector<ParameterVector> points;
    // A negative value turns the stop test off.
    long stopAfter = -1;
};

TEST_F(MinimizerTest, PowellFindsTheBottomOfRosenbrocksValley) {
    use(rosenbrock);
    minimizerSetup(2, 1e-10, 200);
    ParameterVector p = {0.0, -1.2, 1.0};
    powellMinimize(p);
    EXPECT_NEAR(p[1], 1.0, 1e-4);
    EXPECT_NEAR(p[2], 1.0, 1e-4);
    EXPECT_FALSE(minimizerLimitReached());
    EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
}

TEST_F(MinimizerTest, ConjugateGradientsFindAQuadraticsMinimumWithEitherUpdate) {
    for (ConjugateUpdate update : {ConjugateUpdate::kFletcherReeves, ConjugateUpdate::kPolakRibiere}) {
        use(quadratic);
        minimizerSetup(2, 1e-10, 100);
        // A fresh start at zero in each pass, so the second update rule does not begin at the
        // answer of the first.
        ParameterVector p = {0.0, 0.0, 0.0};
        conjugateGradientMinimize(p, 1e-12, 100, update);
        EXPECT_NEAR(p[1], 3.0, 1e-5);
        EXPECT_NEAR(p[2], -1.0, 1e-5);
        EXPECT_FALSE(minimizerLimitReached());
    }
}

TEST_F(MinimizerTest, PowellStartsItsLineSearchesAwayFromZeroButValuesTheZerosFirst) {
    use(quadratic);
    minimizerSetup(2, 1e-6, 50);
    ParameterVector p = {0.0, 0.0, 0.0};
    powellMinimize(p);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[0][1], 0.0);
    EXPECT_EQ(points[0][2], 0.0);
    EXPECT_EQ(points[1][1], 1e-5) << "the first line search starts at the replacement";
    EXPECT_EQ(points[1][2], 1e-5);
}

TEST_F(MinimizerTest, AFlatLineMakesEveryBracketingPassExpand) {
    use([](const ParameterVector&) { return 7.0; });
    minimizerSetup(1, 1e-4, 50);
    double a = 0.0, b = 1.0, c = 0.0, fa, fb, fc;
    bracketMinimum(a, b, c, fa, fb, fc);
    EXPECT_EQ(minimizerEvaluations(), 3 + 100) << "three to start, one per pass";
    // Every pass moved the bracket on by GOLD times its last interval.
    EXPECT_GT(c - b, 1e19);
}

TEST_F(MinimizerTest, IterationLimitZeroEndsWithTheMessages) {
    const struct {
        const char* message;
        bool powell;
    } table[] = {{"Powell optimization exceeded max iterations.", true},
                 {"Fletcher-Reeves: maximum iterations exceeded", false}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.message);
        testHost().clear();
        // Both rows share the fixture, and the count below is meant for this run alone.
        points.clear();
        use(rosenbrock);
        minimizerSetup(2, 1e-10, 0);
        ParameterVector p = {0.0, -1.2, 1.0};
        if (c.powell) {
            powellMinimize(p);
        } else {
            conjugateGradientMinimize(p, 1e-10, 0, ConjugateUpdate::kFletcherReeves);
            // The gradient takes two evaluations for each of the two parameters, which with the
            // starting value makes 5.
            EXPECT_EQ(points.size(), 1u + 2u * 2u) << "one value and one gradient, no line search";
        }
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().messages[0].text, c.message);
        EXPECT_TRUE(minimizerLimitReached());
    }
}

TEST_F(MinimizerTest, AStopDuringTheBracketingLeavesThePointAlone) {
    use(quadratic);
    minimizerSetup(2, 1e-6, 50);
    stopAfter = 2;   // the second value of the first bracketing is stopped
    ParameterVector p = {0.0, 0.5, 0.5};
    ParameterVector xi = {0.0, 1.0, 0.0};
    // The 0.0 is what a stopped search returns, not a value of the objective, which is 6.25 + 22.5
    // = 28.75 at the starting point.
    EXPECT_EQ(lineMinimize(p, xi), 0.0);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(p[1], 0.5);
    // The direction must stay as it was too, not scaled to a step that was never finished.
    EXPECT_EQ(xi[1], 1.0);
}

}  // namespace
}  // namespace dvx
