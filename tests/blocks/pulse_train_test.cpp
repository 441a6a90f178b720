// The pulse train: nearest-evaluation firing over accumulated step times,
// the interval error, delay and period from inputs, and the time-event
// proposals of event mode.
#include <cmath>

#include "block_fixture.h"
#include "engine/read_input.h"
#include "model/catalogue/block_params.h"

namespace dvx::test {
namespace {

class PulseTrainTest : public BlockTest {
protected:
    // Evaluates the block at startTime, startTime + h, ... (accumulated like
    // the run loop does) and returns the outputs.
    std::vector<int> run(Node* b, double h, int steps) {
        simSettings().stepSize = h;
        std::vector<int> outputs;
        double t = simSettings().startTime;
        for (int k = 0; k < steps; ++k, t += h) {
            at(t);
            eval(b);
            outputs.push_back(logicOut(b));
        }
        return outputs;
    }
};

TEST_F(PulseTrainTest, NearestOffset) {
    EXPECT_NEAR(nearestOffset(0.19, 0.2), -0.01, 1e-12);
    EXPECT_NEAR(nearestOffset(0.21, 0.2), 0.01, 1e-12);
    EXPECT_NEAR(nearestOffset(0.4, 0.2), 0.0, 1e-12);
    EXPECT_NEAR(nearestOffset(0.1, 0.2), 0.1, 1e-12);   // the tie keeps the remainder
    EXPECT_NEAR(nearestOffset(-0.05, 0.2), -0.05, 1e-12);
}

TEST_F(PulseTrainTest, FiresAtTheStepsNearestEachPulse) {
    Node* b = make("pulseTrain");
    storeSetValue(b, 1, 0.2);
    const auto outputs = run(b, 0.05, 13);
    const std::vector<int> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(outputs, expected);
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(PulseTrainTest, PeriodEqualToTheStepFiresEveryStep) {
    Node* b = make("pulseTrain");   // period 0.01
    const auto outputs = run(b, 0.01, 101);
    EXPECT_EQ(outputs, std::vector<int>(101, 1));
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(PulseTrainTest, DefaultsWithTheDefaultStepReportTheIntervalError) {
    Node* b = make("pulseTrain");   // period 0.01, step 0.05
    const auto outputs = run(b, simSettings().stepSize, 4);
    EXPECT_EQ(outputs, std::vector<int>(4, 1));
    ASSERT_EQ(hostLog().messages.size(), 1u);   // once per marking
    EXPECT_EQ(hostLog().messages[0].text, "PulseTrain interval smaller than simulation step size");
    EXPECT_TRUE(hasErrorMark(b));
}

TEST_F(PulseTrainTest, DelayShiftsThePulsesAndNothingFiresBeforeIt) {
    Node* b = make("pulseTrain");
    storeSetValue(b, 0, 0.3);
    storeSetValue(b, 1, 0.2);
    const auto outputs = run(b, 0.05, 12);
    // Pulses at 0.3 and 0.5 (k = 6, 10); t = 0.1 lies at delay - period but
    // before the start time less one step, so it does not fire.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_EQ(outputs, expected);
}

TEST_F(PulseTrainTest, DelayAndPeriodFromInputs) {
    Node* one = make("pulseTrain", 1);
    storeSetValue(one, 1, 0.2);
    feed(one, {0.1});   // delay from input 1, period from the parameter
    EXPECT_EQ(run(one, 0.05, 8), (std::vector<int>{0, 0, 1, 0, 0, 0, 1, 0}));

    Node* two = make("pulseTrain", 2);
    feed(two, {0.0, 0.1});   // period from input 2
    EXPECT_EQ(run(two, 0.05, 6), (std::vector<int>{1, 0, 1, 0, 1, 0}));
}

class PulseTrainEventTest : public PulseTrainTest {
protected:
    void SetUp() override {
        PulseTrainTest::SetUp();
        integrator_ = make("integrator");
        _ADDLISTMEMBER(&executionLists().stateBlocks, integrator_);
        simSettings().method = kMethodAdaptiveRK5;
        simSettings().stepSize = 0.05;
        pulse_ = make("pulseTrain");
        storeSetValue(pulse_, 1, 0.2);
    }
    Node* integrator_ = nullptr;
    Node* pulse_ = nullptr;
};

TEST_F(PulseTrainEventTest, EventModeNeedsIntegratorsAndAnAdaptiveOrStiffMethod) {
    EXPECT_TRUE(pulseTrainEventMode());
    for (int method : {kMethodBulirschStoer, kMethodBackwardEuler}) {
        simSettings().method = method;
        EXPECT_TRUE(pulseTrainEventMode());
    }
    simSettings().method = kMethodRK4;
    EXPECT_FALSE(pulseTrainEventMode());
    simSettings().method = kMethodAdaptiveRK5;
    executionLists().stateBlocks.curSize = 0;
    EXPECT_FALSE(pulseTrainEventMode());
}

TEST_F(PulseTrainEventTest, APulseBeyondTheOutputIntervalBecomesTheNextEvent) {
    at(0.2);
    runState().nextDisplayTime = 0.15;
    eval(pulse_);
    EXPECT_EQ(logicOut(pulse_), 0);
    EXPECT_TRUE(runState().eventPending);
    EXPECT_NEAR(runState().eventTime, 0.2, 1e-12);
    // A later pulse does not move an earlier event.
    Node* later = make("pulseTrain");
    storeSetValue(later, 0, 0.05);
    storeSetValue(later, 1, 0.2);
    at(0.25);
    eval(later);
    EXPECT_NEAR(runState().eventTime, 0.2, 1e-12);
}

TEST_F(PulseTrainEventTest, APulseWithinTheIntervalProposesTheStepToIt) {
    at(0.2);
    runState().nextDisplayTime = 0.25;
    adaptiveState().integTime = 0.18;
    eval(pulse_);
    EXPECT_EQ(logicOut(pulse_), 0);   // the step is shortened to land on it
    EXPECT_TRUE(runState().eventStepValid);
    EXPECT_NEAR(runState().eventStep, 0.02, 1e-12);

    adaptiveState().integTime = 0.19;   // a smaller proposal wins
    eval(pulse_);
    EXPECT_NEAR(runState().eventStep, 0.01, 1e-12);
    adaptiveState().integTime = 0.15;   // a larger one does not
    eval(pulse_);
    EXPECT_NEAR(runState().eventStep, 0.01, 1e-12);
}

TEST_F(PulseTrainEventTest, FiresWhenTheStepStartsOnThePulse) {
    at(0.2);
    runState().nextDisplayTime = 0.25;
    adaptiveState().integTime = 0.2 + 1e-9;
    eval(pulse_);
    EXPECT_EQ(logicOut(pulse_), 1);
    EXPECT_TRUE(runState().eventStepValid);
    EXPECT_EQ(runState().eventStep, 0.0);
}

}  // namespace
}  // namespace dvx::test
