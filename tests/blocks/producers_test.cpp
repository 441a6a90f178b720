// Signal producers over simulated time, with the run clock set by hand; the
// random generator's sequence and its seeding rule.
#include <cmath>

#include "block_fixture.h"
#include "engine/engine_hooks.h"
#include "engine/wall_clock.h"
#include "model/catalogue/block_params.h"

namespace dvx::test {
namespace {

// Evaluates signal sources at times set with at(), without a run loop; start time, base step and
// seed are written straight into the shared settings and run state. Time functions depend on the
// clock and their working parameters, while noise also carries its last output and last sample
// time from one evaluation to the next. Noise draws from the shared random generator, so the order
// of seeding, run start and evaluation decides which numbers it shows.
class ProducerTest : public BlockTest {};

TEST_F(ProducerTest, TimeFunctions) {
    struct TimeCase {
        const char* type;
        std::vector<double> params;
        double start;
        double t;
        double expected;
    };
    // Worked values: ramp {1, 3} at 2.5 gives 3 * (2.5 - 1) = 4.5, and parabola {1, 2} at 3 gives
    // 2 * (3 - 1)^2 = 8, with no factor of one half. The sinusoid {0.5, 2, 3} at 1 gives 3 * sin(2
    // * (1 - 0.5)). The step with delay 0.5 and start 1.0 switches at 1.5 itself.
    const TimeCase table[] = {
        {"step", {0.5, 2}, 1.0, 1.4, 0},       // the delay counts from the start time
        {"step", {0.5, 2}, 1.0, 1.5, 2},
        {"step", {0, 1}, 0.0, 0.0, 1},
        {"ramp", {1, 1}, 0.0, 0.0, -1},        // also before the delay
        {"ramp", {1, 3}, 0.0, 2.5, 4.5},
        {"parabola", {1, 2}, 0.0, 0.0, 2},
        {"parabola", {1, 2}, 0.0, 3.0, 8},
        {"sinusoid", {0.5, 2, 3}, 0.0, 1.0, 3 * std::sin(1.0)},
        {"sinusoid", {1, 1, 1}, 0.0, 0.0, std::sin(-1.0)},
        {"const", {4.5}, 0.0, 7.0, 4.5},
        {"slider", {-3, 100, -100}, 0.0, 7.0, -3},
    };
    for (const TimeCase& c : table) {
        SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.t));
        simSettings().startTime = c.start;
        at(c.t);
        Node* b = make(c.type);
        // Only the working values are written. No run start follows, which would replace them with
        // the set values.
        for (std::size_t k = 0; k < c.params.size(); ++k) b->params[k] = c.params[k];
        eval(b);
        EXPECT_DOUBLE_EQ(out(b), c.expected);
    }
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(ProducerTest, SliderStartsEveryRunAtItsSetValue) {
    Node* b = make("slider");
    storeSetValue(b, 0, 12.0);
    b->params[0] = 30.0;   // moved by its control during the last run
    runStartBlock(b);
    eval(b);
    EXPECT_DOUBLE_EQ(out(b), 12.0);
}

TEST_F(ProducerTest, ButtonFollowsItsOnOffState) {
    Node* b = make("button");
    EXPECT_EQ(b->sigType, kSigInteger);
    eval(b);
    EXPECT_EQ(logicOut(b), 0);
    // The on/off state is a node flag, not a parameter, so the output changes without any value
    // being stored.
    b->flags |= kNodeHighlighted;
    eval(b);
    EXPECT_EQ(logicOut(b), 1);
}

TEST_F(ProducerTest, RealTimeCountsMillisecondsFromTheRunStartTick) {
    Node* b = make("realTime");
    // Moving the start tick back gives an elapsed time of at least 1500 ms without waiting. The
    // upper bound is wide so that a slow machine does not fail the test.
    runState().msStart = millisecondClock() - 1500;
    eval(b);
    EXPECT_GE(out(b), 1500.0);
    EXPECT_LT(out(b), 60000.0);
}

TEST_F(ProducerTest, GeneratorFollowsTheClassicSequence) {
    // State 1 at program start.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    // First draw from state 1: 214013 + 2531011 = 2745024, and shifting right by 16 bits leaves
    // 41.
    for (int value : expected) EXPECT_EQ(drawRandom(), value);
}

TEST_F(ProducerTest, SeedingUsesTheTruncatedSettingAndItsLow16Bits) {
    EXPECT_EQ(seedFromSetting(3.7), 3);
    EXPECT_EQ(seedFromSetting(-3.7), -3);
    seedRandomGenerator(3);
    const int first = drawRandom();
    // For seed 3 the sum is 3173050, which gives 48.
    EXPECT_EQ(first, static_cast<int>(((3u * 214013u + 2531011u) >> 16) & 0x7FFF));
    seedRandomGenerator(65536 + 3);   // high half dropped
    EXPECT_EQ(drawRandom(), first);
    EXPECT_TRUE(seedForRun(1.0, 3.7));
    EXPECT_EQ(drawRandom(), first);
}

TEST_F(ProducerTest, OnlyTheFirstRunOfASeriesIsReseeded) {
    Node* b = make("noise");
    simSettings().randomSeed = 3.7;
    runState().baseStep = 0.1;
    auto runOnce = [&](double runCount) {
        seedForRun(runCount, simSettings().randomSeed);
        runStartBlock(b);
        std::vector<double> values;
        // Six evaluations give one held value at time 0 and five new samples, at 0.1 to 0.5.
        for (int k = 0; k <= 5; ++k) {
            at(k * 0.1);
            eval(b);
            values.push_back(out(b));
        }
        return values;
    };
    // The first evaluation of a run still shows the last value of the
    // previous run; the samples after it repeat when the run is reseeded.
    auto samples = [](const std::vector<double>& v) { return std::vector<double>(v.begin() + 1, v.end()); };
    const auto first = runOnce(1.0);
    const auto again = runOnce(1.0);
    // The same node serves all runs and its output survives the run start, hence the carried-over
    // first value.
    EXPECT_EQ(again.front(), first.back());
    EXPECT_EQ(samples(again), samples(first));
    // A run count of 2 leaves the generator where the previous run stopped, so the next samples
    // continue the sequence.
    EXPECT_FALSE(seedForRun(2.0, 3.7));
    const auto continued = runOnce(2.0);
    EXPECT_NE(samples(continued), samples(first));
}

TEST_F(ProducerTest, TheRunLoopSeedsThroughTheEngineHook) {
    // Asserted, not just expected, because the next line calls through the hook.
    ASSERT_TRUE(engineHooks().seedRandom);
    engineHooks().seedRandom(3);
    const int viaHook = drawRandom();
    seedRandomGenerator(3);
    EXPECT_EQ(drawRandom(), viaHook);
}

TEST_F(ProducerTest, NoiseHoldsBeforeTheDelayAndWithinAnInterval) {
    Node* b = make("noise");
    storeSetValue(b, 0, 0.5);   // delay
    runState().baseStep = 0.1;
    b->out.v.d = 0.7;   // left by the previous run
    runStartBlock(b);
    EXPECT_DOUBLE_EQ(b->aux.v.d, 0.0);   // time of the last sample := start
    EXPECT_DOUBLE_EQ(out(b), 0.7);       // nothing else is reset
    // Times 0.0 to 0.4 all lie before the delay of 0.5.
    for (int k = 0; k < 5; ++k) {
        at(k * 0.1);
        eval(b);
        EXPECT_DOUBLE_EQ(out(b), 0.7) << k;
    }
    at(0.5);
    eval(b);
    const double sample = out(b);
    EXPECT_NE(sample, 0.7);
    EXPECT_GE(sample, 0.0);
    EXPECT_LE(sample, 1.0);
    at(0.55);   // an integration stage within the interval
    eval(b);
    EXPECT_DOUBLE_EQ(out(b), sample);
    at(0.6);
    eval(b);
    EXPECT_NE(out(b), sample);
}

TEST_F(ProducerTest, NoiseTakesItsFirstSampleOneIntervalAfterTheStart) {
    Node* b = make("noise");
    runState().baseStep = 0.1;
    runStartBlock(b);
    at(0.0);
    eval(b);
    EXPECT_EQ(out(b), 0.0);
    at(0.1);
    eval(b);
    // The first draw, 41, is scaled by the largest one, 32767. Had the evaluation at time 0 used
    // up a number, this would show the second draw, 18467.
    EXPECT_DOUBLE_EQ(out(b), 41 / 32767.0);
}

TEST_F(ProducerTest, GaussianStaysWithinSixDeviations) {
    Node* b = make("gaussian");
    double sum = 0.0;
    constexpr int kDraws = 2000;
    for (int k = 0; k < kDraws; ++k) {
        eval(b);
        EXPECT_GE(out(b), -6.0);
        EXPECT_LE(out(b), 6.0);
        sum += out(b);
    }
    // With a deviation of 1, the mean of 2000 draws has a standard error of about 0.022, so the
    // tolerance is more than four of these.
    EXPECT_NEAR(sum / kDraws, 0.0, 0.1);
    // Mean and deviation scale it.
    b->params[0] = 10;
    b->params[1] = 0;
    // A deviation of 0 removes the random part, which makes an exact comparison with the mean
    // possible.
    eval(b);
    EXPECT_DOUBLE_EQ(out(b), 10.0);
}

}  // namespace
}  // namespace dvx::test
