// Runs whose values stop being finite numbers. A gain of 1e300 in a loop
// with an integrator drove the state to infinity and not-a-number while the
// run ended "Simulation complete" with exit code 0 and the plot and export
// recorded the values as if nothing had happened. The first value that is
// not finite is now reported once, naming the block and the time, the run
// counts as one with a block error and its end message says so; a run that
// stays finite is not touched.
#include <cmath>

#include "engine_fixture.h"
#include "model/names.h"

namespace dvx::test {
namespace {

class DivergingRunTest : public EngineTest {
protected:
    // x' = g x, x(0) = 1 (integrator -> gain -> back), the state plotted;
    // optionally a second gain after the state feeding a display.
    Node* buildLoop(double g) {
        Node* x = make("integrator");
        Node* k = make("gain");
        setParam(x, 0, 1.0);
        setParam(k, 0, g);
        wire(x, k);
        wire(k, x);
        wire(x, make("plot"));
        return x;
    }
    int reports(const std::string& fragment) {
        int n = 0;
        for (const auto& m : hostLog().messages) n += m.text.find(fragment) != std::string::npos;
        return n;
    }
};

// Euler with h = 0.1: x(0.1) = 1 + 0.1 x 1e300 = 1e299, then
// x(0.2) = 1e299 + 0.1 x 1e300 x 1e299 overflows. Later steps go on to
// inf - inf = NaN; only the first is reported.
TEST_F(DivergingRunTest, FirstNonFiniteStateIsReportedOnceWithBlockAndTime) {
    setRange(0, 1, 0.1);
    Node* x = buildLoop(1e300);
    hostLog().answer(DVX_IDIGNORE);
    goCommand();
    const std::string name = nameWithId(x);
    EXPECT_EQ(reports("is not finite"), 1);
    EXPECT_EQ(reports(name + " is not finite (inf) at time = 0.2"), 1);
    EXPECT_TRUE(runState().blockErrorReported);
    EXPECT_EQ(shellState().exitCode, kExitBlockError);
    EXPECT_EQ(hostLog().lastMessage(), "Simulation complete in 1 simulated seconds\n 0 real seconds\n"
                                       " The run diverged: " + name + " was not finite at time = 0.2");
}

// No states: const 1e300 -> gain 1e300 -> display. The gain's output is
// the first that is not finite; it is found where the display records it.
TEST_F(DivergingRunTest, NonFiniteOutputIsReportedAtTheBlockThatProducedIt) {
    setRange(0, 1, 0.1);
    Node* c = make("const");
    Node* k = make("gain");
    Node* a = make("abs");
    setParam(c, 0, 1e300);
    setParam(k, 0, 1e300);
    wire(c, k);
    wire(k, a);
    wire(a, make("display"));
    hostLog().answer(DVX_IDIGNORE);
    goCommand();
    EXPECT_EQ(reports(nameWithId(k) + " is not finite (inf) at time = 0"), 1);
    EXPECT_EQ(reports("is not finite"), 1);
    EXPECT_EQ(shellState().exitCode, kExitBlockError);
}

// The watch only reads: a finite run gives the same states to the last bit
// as the closed form of its Euler steps, (1 + g h)^n, and no message
// beyond the plain end message.
TEST_F(DivergingRunTest, FiniteRunsAreUntouched) {
    for (double g : {-1.0, 0.5, 1e-300}) {
        resetModelForTests();
        hostLog().clear();
        setRange(0, 1, 0.1);
        Node* x = buildLoop(g);
        goCommand();
        double expected = 1.0;
        for (int n = 0; n < 11; ++n) expected += 0.1 * (g * expected);
        EXPECT_EQ(x->out.v.d, expected) << g;
        EXPECT_EQ(reports("is not finite"), 0);
        EXPECT_EQ(hostLog().lastMessage(), "Simulation complete in 1 simulated seconds\n 0 real seconds");
        EXPECT_EQ(shellState().exitCode, kExitSuccess);
    }
}

}  // namespace
}  // namespace dvx::test
