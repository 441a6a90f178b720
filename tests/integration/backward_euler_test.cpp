// Backward Euler on a stiff linear system: eigenvalues -1 and -10000 with a
// step of 0.01 (h times the fast eigenvalue is -100, far outside every
// explicit method's stability region).
#include <cmath>

#include "integration_fixture.h"

namespace dvx::test {
namespace {

// x' = A x with A = [[a, b], [b, a]], a = -5000.5, b = 4999.5:
// eigenvalues a + b = -1 and a - b = -10000.
constexpr double kA = -5000.5;
constexpr double kB = 4999.5;

class StiffSystem : public IntegrationTest {
protected:
    Node* x1 = nullptr;
    Node* x2 = nullptr;

    void build() {
        x1 = integrator(1.0);
        x2 = integrator(0.0);
        for (auto [self, other] : {std::pair{x1, x2}, std::pair{x2, x1}}) {
            Node* sum = make("summingJunction");
            Node* own = gain(kA);
            Node* cross = gain(kB);
            wire(self, own);
            wire(other, cross);
            wire(own, sum, 1);
            wire(cross, sum, 2);
            wire(sum, self);
        }
        observe(x1);
        observe(x2);
    }
};

TEST_F(StiffSystem, BackwardEulerFollowsTheImplicitEulerRecursion) {
    setRange(0.0, 1.0, 0.01, kMethodBackwardEuler);
    build();
    goCommand();
    // The run takes one step per time 0, 0.01, ... 1.0.
    const int steps = static_cast<int>(std::lround((runState().simTime - 0.0) / 0.01));
    ASSERT_EQ(steps, 101);
    // (I - hA)^-1 applied `steps` times to (1, 0). The Jacobian comes from
    // central differences, exact for a linear diagram up to rounding.
    const double h = 0.01;
    const double m11 = 1 - h * kA, m12 = -h * kB;
    const double det = m11 * m11 - m12 * m12;
    double y1 = 1.0, y2 = 0.0;
    for (int k = 0; k < steps; ++k) {
        const double n1 = (m11 * y1 - m12 * y2) / det;
        const double n2 = (-m12 * y1 + m11 * y2) / det;
        y1 = n1;
        y2 = n2;
    }
    EXPECT_NEAR(x1->out.v.d, y1, 1e-10 * std::fabs(y1));
    EXPECT_NEAR(x2->out.v.d, y2, 1e-10 * std::fabs(y1));
    // Stable and close to the slow mode 0.5 e^-t.
    EXPECT_NEAR(x1->out.v.d, 0.5 * std::exp(-runState().simTime), 0.01);
}

TEST_F(StiffSystem, RK4DivergesWithTheSameStep) {
    setRange(0.0, 1.0, 0.01, kMethodRK4);
    build();
    goCommand();
    EXPECT_FALSE(std::fabs(x1->out.v.d) < 1e6) << x1->out.v.d;
}

TEST_F(StiffSystem, BackwardEulerSpendsFourEvaluationsPerStateOnTheJacobian) {
    setRange(0.0, 0.1, 0.01, kMethodBackwardEuler);
    build();
    goCommand();
    // 11 steps: the run loop's evaluation, the method's own and 4 x 2 for
    // the Jacobian; each evaluation runs the four gains.
    EXPECT_EQ(gainCounter().count, 11 * (1 + 1 + 8) * 4);
}

TEST_F(StiffSystem, BackwardEulerKeepsALimitedIntegratorAtItsBound) {
    setRange(0.0, 1.0, 0.1, kMethodBackwardEuler);
    Node* x = integrator(0.0, "limitedIntegrator");
    wire(constant(10.0), x, 1);
    wire(constant(1.0), x, 2);
    wire(constant(-1.0), x, 3);
    observe(x);
    goCommand();
    EXPECT_EQ(x->out.v.d, 1.0);
}

}  // namespace
}  // namespace dvx::test
