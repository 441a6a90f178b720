// The implicit solver on real problems (x = cos x by fixed point and by
// Newton-Raphson, a circle cut by a line) and its edge cases: no
// constraints, no iterations, immediate convergence, the sign of the
// relaxation and the divergence messages, the perturbation step.
#include <cmath>

#include "engine/read_input.h"
#include "solver_fixture.h"

namespace dvx::test {
namespace {

// The root of x = cos x (the Dottie number), from its decimal expansion.
constexpr double kDottie = 0.7390851332151607;

TEST_F(SolverTest, FixedPointSolvesXEqualsCosX) {
    Node* c = cosLoop();
    useSolver(kImplicitFixedPoint, 200, 1e-12);
    setRange(0.0, 0.2, 0.1);
    ASSERT_EQ(go(), 0) << hostLog().lastMessage();
    ASSERT_EQ(lists().unknowns.curSize, 1);
    EXPECT_NEAR(c->out.v.d, kDottie, 1e-10);
    EXPECT_EQ(messagesWith("convergence"), 0);
    EXPECT_EQ(simSettings().relaxation, 1.0);
}

TEST_F(SolverTest, NewtonRaphsonSolvesXEqualsCosX) {
    // constraint: cos(x) - x, x from the unknown started at 1.
    Node* x = unknownFrom(1.0);
    Node* c = make("cos");
    wire(x, c);
    constraintOf(sum({{c, '+'}, {x, '-'}}));
    useSolver(kImplicitNewtonRaphson, 20, 1e-12);
    setRange(0.0, 0.0, 0.1);
    ASSERT_EQ(go(), 0) << hostLog().lastMessage();
    EXPECT_NEAR(x->out.v.d, kDottie, 1e-11);
    EXPECT_EQ(messagesWith("convergence"), 0);
}

TEST_F(SolverTest, NewtonRaphsonPutsTwoUnknownsOnACircleAndALine) {
    // x^2 + y^2 = 4 and y = x + 0.5: 2x^2 + x - 3.75 = 0, the root near the
    // start (1, 1) is x = (-1 + sqrt(31)) / 4.
    Node* x = unknownFrom(1.0);
    Node* y = unknownFrom(1.0);
    x->params[0] = x->params[1] = 1.0;   // IDs: x first
    y->params[0] = y->params[1] = 2.0;
    constraintOf(sum({{product({x, x}), '+'}, {product({y, y}), '+'}, {constant(-4.0), '+'}}));
    constraintOf(sum({{y, '+'}, {x, '-'}, {constant(-0.5), '+'}}));
    useSolver(kImplicitNewtonRaphson, 30, 1e-12);
    setRange(0.0, 0.3, 0.1);
    ASSERT_EQ(go(), 0) << hostLog().lastMessage();
    const double rootX = (-1.0 + std::sqrt(31.0)) / 4.0;
    EXPECT_NEAR(x->out.v.d, rootX, 1e-10);
    EXPECT_NEAR(y->out.v.d, rootX + 0.5, 1e-10);
    EXPECT_EQ(messagesWith("convergence"), 0);
    EXPECT_EQ(messagesWith("diverge"), 0);
}

TEST_F(SolverTest, WithoutIterationOrConstraintsAStepIsOnePlainEvaluation) {
    const struct {
        const char* what;
        int method;
        int iterations;
    } table[] = {
        {"Newton with loops only (m = 0)", kImplicitNewtonRaphson, 10},
        {"no iterations allowed", kImplicitFixedPoint, 0},
        {"unknown method", 7, 10},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        resetModelForTests();
        resetExecutionListsForTests();
        hostLog().clear();
        Node* loop = cosLoop();
        useSolver(c.method, c.iterations, 1e-12);
        setRange(0.0, 0.1, 0.1);
        ASSERT_EQ(go(), 0);
        // Two steps, one evaluation each, from 0: cos(cos(0)), except that
        // an unknown method evaluates nothing at all.
        const double expected = c.method == 7 ? 0.0 : std::cos(std::cos(0.0));
        EXPECT_DOUBLE_EQ(loop->out.v.d, expected);
        EXPECT_EQ(messagesWith("convergence"), 0);
    }
}

TEST_F(SolverTest, FixedPointConvergingAtOnceChangesNothing) {
    // s = 2 + 0 * s: the loop's value is known after one evaluation.
    Node* s = make("summingJunction");
    wire(constant(2.0), s, 1);
    wire(gain(s, 0.0), s, 2);
    wire(s, make("cost"));
    useSolver(kImplicitFixedPoint, 10, 1e-4);
    simSettings().relaxation = 0.5;
    setRange(0.0, 0.5, 0.1);
    ASSERT_EQ(go(), 0);
    EXPECT_EQ(s->out.v.d, 2.0);
    EXPECT_EQ(simSettings().relaxation, 0.5) << "no growth, no sign change";
    EXPECT_TRUE(hostLog().messages.size() == 1) << hostLog().lastMessage();
}

TEST_F(SolverTest, FixedPointFlipsTheRelaxationAtEveryGrowthAndWarnsFromTheFourth) {
    // s = 1 + 4 s grows whatever the relaxation's sign.
    Node* s = make("summingJunction");
    wire(constant(1.0), s, 1);
    wire(gain(s, 4.0), s, 2);
    wire(s, make("cost"));
    const int iterations = 7;
    useSolver(kImplicitFixedPoint, iterations, 1e-4);
    setRange(0.0, 0.0, 0.1);   // one step
    ASSERT_EQ(go(), 0);
    // Growth at iterations 1..6: six flips (sign back to +1), messages at
    // the 4th, 5th and 6th growth, then the no-convergence message.
    EXPECT_EQ(simSettings().relaxation, 1.0);
    ASSERT_EQ(messagesWith("Equations diverge at iteration"), 3);
    EXPECT_EQ(hostLog().messages[0].text.rfind("Equations diverge at iteration 4 (", 0), 0u)
        << hostLog().messages[0].text;
    EXPECT_EQ(messagesWith("no convergence in 7 iterations"), 1);

    // With one iteration fewer the count of flips is odd: the sign stays
    // changed for the next step and in the settings.
    hostLog().clear();
    simSettings().implicitMaxIterations = iterations - 1;
    ASSERT_EQ(go(), 0);
    EXPECT_EQ(simSettings().relaxation, -1.0);
    EXPECT_EQ(messagesWith("Equations diverge at iteration"), 2);
}

TEST_F(SolverTest, SuppressedWarningsShowNoSolverMessage) {
    Node* s = make("summingJunction");
    wire(constant(1.0), s, 1);
    wire(gain(s, 3.0), s, 2);
    wire(s, make("cost"));
    useSolver(kImplicitFixedPoint, 7, 1e-4);
    simSettings().suppressConvergeWarnings = true;
    setRange(0.0, 0.0, 0.1);
    ASSERT_EQ(go(), 0);
    EXPECT_EQ(messagesWith("diverge"), 0);
    EXPECT_EQ(messagesWith("convergence"), 0);
}

TEST_F(SolverTest, NewtonWarnsOfDivergenceOnlyAfterIterationOne) {
    // f(x) = x^3 - 2x + 2 sends Newton from 1 to 0 and back: the error goes
    // 1, 2, 1, 2, ... Iteration 1 doubles it without a message; iteration 3
    // does it again and warns.
    Node* x = unknownFrom(1.0);
    constraintOf(sum({{product({x, x, x}), '+'}, {x, '-'}, {x, '-'}, {constant(2.0), '+'}}));
    useSolver(kImplicitNewtonRaphson, 4, 1e-9);
    setRange(0.0, 0.0, 0.1);
    ASSERT_EQ(go(), 0);
    ASSERT_EQ(messagesWith("Equations diverge at iteration"), 1);
    EXPECT_EQ(hostLog().messages[0].text.rfind("Equations diverge at iteration 3 (thisErr=2 lastErr=1)", 0), 0u)
        << hostLog().messages[0].text;
    // The last two errors, printed with 12 digits: about 1 and 2.
    ASSERT_EQ(messagesWith("no convergence in 4 iterations (this err = 0.99999999"), 1);
    EXPECT_EQ(messagesWith(", last err = 1.99999999"), 1);
}

TEST_F(SolverTest, TheNewtonPerturbationFollowsTheLargestUnknownInput) {
    const struct {
        double start;
        double perturbation;
        double delta;
    } table[] = {{0.0, 1e-7, 1e-7}, {4.0, 1e-7, 4e-7}, {-2.0, 1e-3, 2e-3}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.start);
        resetModelForTests();
        resetExecutionListsForTests();
        Node* x = unknownFrom(c.start);
        // The constraint x - 3, its block recording every value it sees.
        std::vector<double> seen;
        probe("gain", [&](Node* b) {
            seen.push_back(readInput(b, 1));
            b->out.v.d = readInput(b, 1) - 3.0;
        });
        constraintOf(gain(x, 1.0));
        useSolver(kImplicitNewtonRaphson, 1, 1e-9);
        simSettings().perturbation = c.perturbation;
        setRange(0.0, 0.0, 0.1);
        ASSERT_EQ(go(), 0);
        // First the plain evaluation, then x + delta and x - delta.
        ASSERT_GE(seen.size(), 3u);
        // (x + delta) - x is delta to the rounding of x + delta.
        EXPECT_NEAR(seen[1] - c.start, c.delta, 1e-15 * (1.0 + std::fabs(c.start)) / c.delta * c.delta + 1e-16);
        EXPECT_NEAR(c.start - seen[2], c.delta, 1e-15 * (1.0 + std::fabs(c.start)));
        EXPECT_NEAR(x->out.v.d, 3.0, 1e-7) << "a linear constraint is solved in one iteration";
    }
}

}  // namespace
}  // namespace dvx::test
