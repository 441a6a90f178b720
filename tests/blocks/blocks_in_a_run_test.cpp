// The block routines inside real runs of the run loop: a display keeps the
// last value it showed, stop and error blocks end the run, a sinusoid feeds
// a crossing detector, and a noise sequence repeats with the same seed.
#include <cmath>

#include "app/batch_run.h"
#include "block_fixture.h"
#include "engine/read_input.h"
#include "engine/run_control.h"
#include "engine/sim_commands.h"
#include "engine/system_variables.h"
#include "model/catalogue/block_params.h"
#include "model/connect.h"
#include "model/shell_state.h"

namespace dvx::test {
namespace {

class BlocksInARunTest : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = 1;
        s.stepSize = 0.1;
        s.method = kMethodEuler;
    }
    static void wire(Node* from, Node* to, int port = 1) {
        ASSERT_EQ(connectWarts(outputWart(from, 1), inputWart(to, port)), 1);
    }
};

TEST_F(BlocksInARunTest, DisplayFedByAConstantKeepsItsValueAfterTheRun) {
    Node* c = make("const");
    storeSetValue(c, 0, 3.0);
    Node* g = make("gain");   // something for the execution list
    wire(c, g);
    Node* display = make("display");
    wire(g, display);
    goCommand();
    EXPECT_DOUBLE_EQ(display->params[0], 3.0);
    EXPECT_DOUBLE_EQ(setParams(display)[0], 3.0);
}

TEST_F(BlocksInARunTest, StopBlockEndsTheRunWhenItsInputReachesOne) {
    simSettings().endTime = 5;
    Node* ramp = make("ramp");
    Node* stop = make("stop");
    wire(ramp, stop);
    goCommand();
    EXPECT_NE(runState().stopCode, kStopNone);
    // The ramp reaches 1 at 1.0 or, accumulated, at 1.1; the request is taken
    // over at the next step, which is still completed.
    EXPECT_GT(runState().simTime, 1.0);
    EXPECT_LT(runState().simTime, 1.35);
    EXPECT_TRUE(hostLog().sawMessage("Simulation stopped at time = "));
}

TEST_F(BlocksInARunTest, ErrorBlockHaltsAndMarksTheRunAsFailed) {
    Node* step = make("step");
    storeSetValue(step, 0, 0.5);
    Node* error = make("error");
    wire(step, error);
    goCommand();
    EXPECT_EQ(runState().stopCode, kStopHalt);
    EXPECT_TRUE(error->flags & kNodeHighlighted);
    EXPECT_TRUE(runState().blockErrorReported);
    EXPECT_LT(runState().simTime, 0.75);
}

TEST_F(BlocksInARunTest, CrossDetectorOnASinusoidInARun) {
    simSettings().endTime = 7;
    Node* sine = make("sinusoid");
    Node* cross = make("crossDetect");
    wire(sine, cross);
    Node* display = make("display");
    wire(cross, display);
    int ups = 0, downs = 0;
    // Watch the detector through the display's evaluations.
    const EvaluateFn original = findBlockType("display")->evaluate;
    static int* upCount;
    static int* downCount;
    upCount = &ups;
    downCount = &downs;
    setEvaluate("display", [](Node* b) {
        const double v = readInput(b, 1);
        if (v > 0) ++*upCount;
        if (v < 0) ++*downCount;
    });
    goCommand();
    setEvaluate("display", original);
    EXPECT_EQ(downs, 1);   // at pi
    EXPECT_EQ(ups, 1);     // at 2 pi
}

TEST_F(BlocksInARunTest, SameSeedSameNoise) {
    simSettings().randomSeed = 3.7;
    Node* noise = make("noise");
    Node* display = make("display");
    wire(noise, display);
    static std::vector<double>* record;
    std::vector<double> first, second;
    const EvaluateFn original = findBlockType("display")->evaluate;
    setEvaluate("display", [](Node* b) { record->push_back(readInput(b, 1)); });
    record = &first;
    goCommand();
    record = &second;
    goCommand();
    setEvaluate("display", original);
    ASSERT_EQ(first.size(), 11u);
    ASSERT_EQ(second.size(), 11u);
    // The first value of a run is the last of the one before.
    EXPECT_EQ(second.front(), first.back());
    EXPECT_EQ(std::vector<double>(second.begin() + 1, second.end()),
              std::vector<double>(first.begin() + 1, first.end()));
}

}  // namespace
}  // namespace dvx::test
