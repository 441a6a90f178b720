// The fused steps of Euler, RK2 and RK4 (each derivative read in the pass
// that moves the states): the ordering allows them only when no derivative comes
// from a state block's output and there is no reset integrator, and where
// allowed a run gives the same bits as the same run with the derivatives
// read in a pass of their own.
#include <cstring>
#include <vector>

#include "engine/integration.h"
#include "engine/integration_methods.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

class FusedStepTest : public EngineTest {
protected:
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // Runs from 0 to 2 with h = 0.01; the states' outputs and derivatives
    // at the end, and the evaluations the method made.
    struct Outcome {
        std::vector<double> states, derivatives;
        long long evaluations = 0;
    };
    static Outcome run(const std::vector<Node*>& states, int method) {
        for (Node* x : states) setParam(x, 0, 0.5);
        setRange(0, 2, 0.01, method);
        resetIntegrationCounters();
        goCommand();
        Outcome o;
        for (Node* x : states) {
            o.states.push_back(x->out.v.d);
            o.derivatives.push_back(x->aux.v.d);
        }
        o.evaluations = integrationCounters().evaluations;
        return o;
    }
    // The same run with the method's step registered again, which drops its
    // fused form: the derivatives are read before the step.
    static Outcome runUnfused(const std::vector<Node*>& states, int method) {
        const StepFunction step = stepFunctionFor(method);
        const FusedStepFunction fused = fusedStepFunctionFor(step);
        registerStepFunction(method, step);
        EXPECT_EQ(fusedStepFunctionFor(step), nullptr);
        Outcome o = run(states, method);
        registerFusedStepFunction(method, fused);
        return o;
    }
};

// x' = y - x, y' = -(x y) + sin, z' = 3 sin - z: every derivative from a
// sum, the states read by the sums and the product.
TEST_F(FusedStepTest, AFusedRunGivesTheBitsOfTheTwoPassRun) {
    Node* x = make("integrator");
    Node* y = make("integrator");
    Node* z = make("integrator");
    Node* dx = make("summingJunction");   // y - x
    wire(y, dx, 1);
    wire(x, dx, 2);
    inputWart(dx, 2)->label = '-';
    wire(dx, x);
    Node* xy = make("*");
    wire(x, xy, 1);
    wire(y, xy, 2);
    Node* source = make("sinusoid");
    Node* dy = make("summingJunction");   // -(x y) + sin
    wire(xy, dy, 1);
    inputWart(dy, 1)->label = '-';
    wire(source, dy, 2);
    wire(dy, y);
    Node* gain = make("gain");            // 3 sin - z
    setParam(gain, 0, 3.0);
    wire(source, gain);
    Node* dz = make("summingJunction");
    wire(gain, dz, 1);
    wire(z, dz, 2);
    inputWart(dz, 2)->label = '-';
    wire(dz, z);
    Node* plot = make("plot");
    wire(x, plot);
    const std::vector<Node*> states{x, y, z};

    for (int method : {kMethodEuler, kMethodRK2, kMethodRK4}) {
        const Outcome fused = run(states, method);
        EXPECT_TRUE(lists().compiledStates.independent) << method;
        const Outcome twoPass = runUnfused(states, method);
        EXPECT_EQ(fused.evaluations, twoPass.evaluations) << method;
        for (std::size_t i = 0; i < states.size(); ++i) {
            EXPECT_TRUE(sameBits(fused.states[i], twoPass.states[i]))
                << method << " state " << i << ": " << fused.states[i] << " vs " << twoPass.states[i];
            EXPECT_TRUE(sameBits(fused.derivatives[i], twoPass.derivatives[i])) << method << " derivative " << i;
        }
        EXPECT_NE(fused.states[0], 0.5) << "the states did not move";
    }
}

// Diagrams the fusion would get wrong, and the one it gets right: the
// ordering's verdict on each.
TEST_F(FusedStepTest, TheOrderingAllowsTheFusionOnlyWhereItIsExact) {
    struct Case {
        const char* what;
        const char* stateType;    // the second state block's type
        const char* between;      // the block between the two, null = a wire
        bool independent;
    };
    // A wire positioner passes the first state's own output element on:
    // the derivative is that element, though the block wired to the second
    // state is the positioner.
    const Case cases[] = {
        {"derivative through a gain", "integrator", "gain", true},
        {"derivative straight from a state", "integrator", nullptr, false},
        {"derivative from a state through a wire positioner", "integrator", "wirePositioner", false},
        {"a reset integrator", "resetIntegrator", "gain", false},
    };
    for (const Case& c : cases) {
        resetModelForTests();
        Node* rate = make("const");
        Node* first = make("integrator");
        wire(rate, first);
        Node* second = make(c.stateType);
        if (!c.between) {
            wire(first, second);
        } else {
            Node* between = make(c.between);
            wire(first, between);
            wire(between, second);
        }
        wire(second, make("plot"));
        ASSERT_EQ(orderAtRecoveryPoint(false), 0) << c.what;
        ASSERT_EQ(lists().compiledStates.entries.size(), 2u) << c.what;
        EXPECT_EQ(lists().compiledStates.independent, c.independent) << c.what;
    }
}

}  // namespace
}  // namespace dvx::test
