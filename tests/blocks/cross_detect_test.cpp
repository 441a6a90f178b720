// The crossing detector: crossings of a sinusoid, evaluations within one
// time step, the run start, and saving its memory for adaptive retries.
#include <cmath>

#include "block_fixture.h"
#include "blocks/cross_detect.h"
#include "engine/engine_hooks.h"
#include "model/catalogue/block_params.h"

namespace dvx::test {
namespace {

class CrossDetectTest : public BlockTest {
protected:
    void SetUp() override {
        BlockTest::SetUp();
        simSettings().stepSize = 0.1;
        runState().active = true;
        runState().baseStep = 0.1;
        block_ = make("crossDetect");
        feed(block_, {0.0});
    }
    // One step of the run loop at time t with input x.
    void step(double t, double x, bool firstPass = false) {
        at(t);
        runState().firstPassPending = firstPass;
        setInput(block_, 1, x);
        eval(block_);
    }
    Node* block_ = nullptr;
};

TEST_F(CrossDetectTest, HasAPrivateRecordAndAnIntegerOutput) {
    ASSERT_NE(crossDetectRecord(block_), nullptr);
    EXPECT_EQ(block_->sigType, kSigInteger);
}

TEST_F(CrossDetectTest, RunStartResetsTheRecordToTheStartTime) {
    simSettings().startTime = 2.0;
    CrossDetectRecord* rec = crossDetectRecord(block_);
    rec->lastSample = 5.0;
    rec->lastSampleTime = 9.0;
    block_->out.v.i = -1;
    runStartBlock(block_);   // the engine's per-kind run start
    EXPECT_EQ(rec->lastSample, 0.0);
    EXPECT_EQ(rec->lastSampleTime, 2.0);
    EXPECT_EQ(logicOut(block_), 0);
}

TEST_F(CrossDetectTest, MarksEachCrossingOfASinusoidOnTheFirstStepAfterIt) {
    runStartBlock(block_);
    std::vector<int> ups, downs;
    for (int k = 0; k <= 130; ++k) {
        const double t = k * 0.1;
        step(t, std::sin(t), k == 0);
        if (logicOut(block_) == 1) ups.push_back(k);
        if (logicOut(block_) == -1) downs.push_back(k);
    }
    // sin crosses downward at pi, 3 pi and upward at 2 pi, 4 pi; the start
    // at 0 is no crossing (the previous sample equals the cross point).
    EXPECT_EQ(downs, (std::vector<int>{32, 95}));
    EXPECT_EQ(ups, (std::vector<int>{63, 126}));
}

TEST_F(CrossDetectTest, EvaluationsWithinOneStepCompareWithThePreviousStep) {
    runStartBlock(block_);
    step(0.0, 1.0, true);
    step(0.1, 0.5);
    EXPECT_EQ(logicOut(block_), 0);
    step(0.2, -0.5);
    EXPECT_EQ(logicOut(block_), -1);
    // Another stage at (almost) the same time: against the sample of 0.1.
    step(0.2 + 0.0005, 0.7);
    EXPECT_EQ(logicOut(block_), 0);
    step(0.2, -0.1);
    EXPECT_EQ(logicOut(block_), -1);
    // The next step compares against the last sample taken (-0.5).
    step(0.3, 0.2);
    EXPECT_EQ(logicOut(block_), 1);
}

TEST_F(CrossDetectTest, TheCrossPointParameterIsTheThreshold) {
    storeSetValue(block_, 0, 2.0);
    runStartBlock(block_);
    step(0.0, 0.0, true);
    step(0.1, 2.0);   // reaching the point from below counts
    EXPECT_EQ(logicOut(block_), 1);
    step(0.2, 2.0);   // staying on it does not
    EXPECT_EQ(logicOut(block_), 0);
    step(0.3, 1.0);   // leaving from the point is no crossing either
    EXPECT_EQ(logicOut(block_), 0);
}

TEST_F(CrossDetectTest, SavedMemoryComesBackForARetry) {
    runStartBlock(block_);
    step(0.0, 1.0, true);
    step(0.1, 2.0);
    saveCrossDetectMemory(block_);
    step(0.2, -3.0);
    restoreCrossDetectMemory(block_);
    const CrossDetectRecord* rec = crossDetectRecord(block_);
    EXPECT_EQ(rec->lastSample, 2.0);
    EXPECT_EQ(rec->previousSample, 1.0);
    EXPECT_DOUBLE_EQ(rec->lastSampleTime, 0.1);
    step(0.2, -3.0);
    EXPECT_EQ(logicOut(block_), -1);
}

}  // namespace
}  // namespace dvx::test
