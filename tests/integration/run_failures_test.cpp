// Regressions for runs that never ended, ended silently or accepted
// nonsense:
//  - a negative, infinite or not-a-number step ran forever (only 0 was
//    refused);
//  - adaptive RK5 on dx/dt = x^2 shrank its next step below minStep
//    (5.8e-36) and time stopped advancing;
//  - both adaptive methods took a trial whose error was NaN for error 0
//    (std::fmax ignores NaN): Bulirsch-Stoer on dx/dt = 1e7 (1 - x) gave NaN,
//    RK5 on dx/dt = sqrt(1 - x) with one long step too;
//  - Bulirsch-Stoer's step size underflow halted the run and a batch run
//    exited 0;
//  - stop codes of 256 and more were cut to 8 bits (256 ran on, 257 became
//    a restart that never halted under automatic restart).
// Every run here is bounded by a guard that stops it after too many
// evaluations, so a fault shows as a failed expectation, not a hang.
#include <cmath>
#include <limits>

#include "dravex_engine.h"
#include "engine/system_variables.h"
#include "integration_fixture.h"

namespace dvx::test {
namespace {

constexpr long long kEvaluationGuard = 4000000;

class RunFailures : public IntegrationTest {
protected:
    // The counting gain stops a run that has gone on too long.
    void guardRuns() {
        gainCounter().observer = [this](Node*) {
            if (gainCounter().count > kEvaluationGuard && !guardFired) {
                guardFired = true;
                requestStop(kStopHalt);
            }
        };
    }
    bool guardFired = false;
};

TEST_F(RunFailures, StepThatIsNotAPositiveNumberIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double step : {-0.1, nan, inf, -inf}) {
        resetModelForTests();
        testHost().clear();
        gainCounter().count = 0;
        guardFired = false;
        setRange(0.0, 1.0, step, kMethodEuler);
        guardRuns();
        Node* x = integrator(0.0);
        Node* g = gain(1.0);
        wire(constant(1.0), g);
        wire(g, x);
        observe(x);
        goCommand();
        EXPECT_EQ(gainCounter().count, 0) << step;
        EXPECT_FALSE(runActive());
        EXPECT_TRUE(testHost().sawMessage("is not a positive number")) << step;
    }
}

// Past the pole the steps' error is no longer a number: the run must end
// there as failed, with time having advanced to the pole and the state
// still finite (it used to go on to the end time carrying NaN).
TEST_F(RunFailures, AdaptiveRK5NeverStepsBelowMinStepAndFailsAtThePole) {
    // dx/dt = x^2, x(0) = 1: x = 1 / (1 - t) leaves every bound at t = 1.
    setRange(0.0, 2.0, 0.1, kMethodAdaptiveRK5);
    simSettings().minStep = 1e-3;
    guardRuns();
    Node* x = integrator(1.0);
    Node* g = gain(1.0);
    Node* square = make("*");
    wire(x, g);
    wire(g, square, 1);
    wire(g, square, 2);
    wire(square, x);
    observe(x);
    goCommand();
    EXPECT_FALSE(guardFired) << "time stopped advancing at " << runState().simTime;
    EXPECT_GE(runState().simTime, 1.0);
    EXPECT_LT(runState().simTime, 1.1);
    EXPECT_TRUE(runState().methodFailed);
    EXPECT_TRUE(std::isfinite(x->out.v.d)) << x->out.v.d;
    EXPECT_TRUE(testHost().sawMessage("Adaptive Runge Kutta step failed at time = "));
}

TEST_F(RunFailures, BulirschStoerRejectsNaNTrialsAndStaysFinite) {
    // dx/dt = 1e7 (1 - x), x(0) = 0, h = 0.01: the long step's midpoint
    // rows overflow to NaN; only shorter steps are stable. x = 1 - e^(-1e7 t).
    setRange(0.0, 0.002, 0.01, kMethodBulirschStoer);
    guardRuns();
    Node* x = integrator(0.0);
    Node* sum = make("summingJunction");
    static_cast<Wart*>(sum->inputs.items[1])->label = '-';
    Node* g = gain(1e7);
    wire(constant(1.0), sum, 1);
    wire(x, sum, 2);
    wire(sum, g);
    wire(g, x);
    observe(x);
    goCommand();
    EXPECT_FALSE(guardFired);
    ASSERT_TRUE(std::isfinite(x->out.v.d)) << x->out.v.d << " at " << runState().simTime << " after " << gainCounter().count;
    // The method is the wrong choice for a stiff system and its accepted
    // rows are coarse here, but they are numbers near the solution.
    EXPECT_NEAR(x->out.v.d, 1.0, 0.1);
}

TEST_F(RunFailures, AdaptiveRK5RejectsNaNTrialsAndStaysOnTheSolution) {
    // dx/dt = sqrt(1 - x), x(0) = 0: x = 1 - (1 - t/2)^2, 0.9375 at t = 1.5.
    // One step of 1.5 overshoots x = 1 in its last RK4 stage (the square
    // root of a negative number: NaN) while the two half steps stay finite,
    // so the first trial's error is NaN; taken for 0 it put NaN in the
    // state. The gain is the square root (its factor set from its input
    // u = 1 - x before each evaluation: u / sqrt(u) = sqrt(u)).
    setRange(0.0, 1.5, 1.5, kMethodAdaptiveRK5);
    simSettings().minStep = 1e-6;
    simSettings().maxTruncationError = 1e-10;
    double atEnd = -1.0;   // x as the end time's evaluation reads it
    gainCounter().observer = [&](Node* b) {
        if (gainCounter().count > kEvaluationGuard && !guardFired) {
            guardFired = true;
            requestStop(kStopHalt);
        }
        const double u = sigValue(static_cast<const SigElem*>(b->inSignals.items[0]));
        b->params[0] = u == 0.0 ? 0.0 : 1.0 / std::sqrt(u);
        if (runState().simTime == 1.5) atEnd = 1.0 - u;
    };
    Node* x = integrator(0.0);
    Node* sum = make("summingJunction");
    static_cast<Wart*>(sum->inputs.items[1])->label = '-';
    Node* root = gain(1.0);
    wire(constant(1.0), sum, 1);
    wire(x, sum, 2);
    wire(sum, root);
    wire(root, x);
    observe(x);
    goCommand();
    EXPECT_FALSE(guardFired);
    ASSERT_TRUE(std::isfinite(x->out.v.d)) << "at " << runState().simTime;
    EXPECT_NEAR(atEnd, 1.0 - 0.25 * 0.25, 1e-6);
}

TEST_F(RunFailures, BulirschStoerUnderflowEndsTheBatchRunAsFailed) {
    // A derivative that is noise growing as the substep shrinks never
    // converges: the step is cut until it no longer moves time.
    setRange(1.0, 2.0, 0.1, kMethodBulirschStoer);
    Node* x = integrator(0.0);
    Node* g = gain(1.0);
    unsigned noise = 12345;
    gainCounter().observer = [&noise](Node* b) {
        noise = noise * 1103515245u + 12345u;
        const double g = simSettings().stepSize;
        b->params[0] = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) / (g * g);
    };
    wire(constant(1.0), g);
    wire(g, x);
    observe(x);
    goCommand();
    EXPECT_TRUE(testHost().sawMessage("Bulirsh Stoer step size underflow"));
    EXPECT_LT(runState().simTime, 2.0);
    EXPECT_EQ(shellState().exitCode, kExitRunFailed);
}

TEST_F(RunFailures, StopCodesFromTwoOnHaltWhateverTheirSize) {
    struct Case { int code; bool autoRestart; };
    for (const Case c : {Case{256, false}, Case{257, true}, Case{65538, true}, Case{2, true}}) {
        resetModelForTests();
        resetBatchRunForTests();
        gainCounter().count = 0;
        guardFired = false;
        setRange(0.0, 1.0, 0.1, kMethodEuler);
        simSettings().autoRestart = c.autoRestart;
        setSystemVariable(kSysRunCount, 1.0);
        int runs = 0;
        gainCounter().observer = [&](Node*) {
            if (gainCounter().count > 1000 && !guardFired) {
                guardFired = true;
                requestStop(kStopHalt);
            }
            if (runState().simTime > 0.25 && runState().stopRequest == 0 && runState().stopCode == 0) {
                ++runs;
                STOPSIMULATION(c.code);
            }
        };
        Node* g = gain(1.0);
        wire(constant(1.0), g);
        observe(g);
        goCommand();
        EXPECT_FALSE(guardFired) << c.code;
        EXPECT_EQ(runs, 1) << c.code;
        EXPECT_LT(runState().simTime, 0.6) << c.code;
        EXPECT_EQ(runState().stopCode, c.code) << c.code;
    }
}

}  // namespace
}  // namespace dvx::test
