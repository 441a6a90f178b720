// The run loop and the Simulate commands: the step range and "$lastPass",
// stops and automatic restarts, Continue, single steps, seeding, the end and
// abort messages, failed starts, the halved-step evaluation and Euler.
#include <cmath>

#include "app/message_loop.h"
#include "blocks/random_generator.h"
#include "dravex_engine.h"
#include "engine/integration.h"
#include "engine/read_input.h"
#include "engine/wall_clock.h"
#include "engine_fixture.h"
#include "model/util/command_numbers.h"

namespace dvx::test {
namespace {

struct Sample {
    double time;
    double firstPass;
    double lastPass;
    double runCount;
    double step;
};

class RunTest : public EngineTest {
protected:
    // sinusoid -> abs (the probe) -> plot; the probe records every
    // evaluation and then runs `extra`.
    Node* buildProbeChain(std::function<void(const Sample&)> extra = nullptr) {
        probe("abs", [this, extra](Node*) {
            Sample s{runState().simTime, systemVariableValue(kSysFirstPass), systemVariableValue(kSysLastPass),
                     systemVariableValue(kSysRunCount), simSettings().stepSize};
            samples.push_back(s);
            if (extra) extra(s);
        });
        Node* a = make("abs");
        wire(make("sinusoid"), a);
        wire(a, make("plot"));
        return a;
    }
    static bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }
    std::vector<Sample> samples;
};

// Regression: plain accumulation of the step (0.01 added 2000 times reaches
// 19.99 + 3e-13) skipped the step at the end time, so a run of 0..20 never
// evaluated t = 20 and "$lastPass" fell on t = 19.99. Every range must run
// (end - start) / step + 1 steps, the last one at the end time.
TEST_F(RunTest, LongRangesRunTheirLastStepAtTheEndTime) {
    struct Range { double start, end, step; std::size_t steps; };
    for (const Range r : {Range{0, 20, 0.01, 2001}, Range{0, 100, 0.001, 100001}, Range{0.3, 7.3, 0.007, 1001},
                          Range{-5, 5, 0.1, 101}}) {
        samples.clear();
        resetModelForTests();
        setRange(r.start, r.end, r.step);
        buildProbeChain();
        goCommand();
        ASSERT_EQ(samples.size(), r.steps) << r.end << " / " << r.step;
        EXPECT_NEAR(samples.back().time, r.end, 1e-9 * r.end);
        EXPECT_EQ(samples.back().lastPass, 1.0);
        EXPECT_EQ(samples[samples.size() - 2].lastPass, 0.0);
    }
}

// Regression: the end tolerance was a factor of the end time, so it
// vanished at an end of 0 and turned negative below: -1..0 by 0.1 gave 10
// rows ending at -0.1, and -1000..1 by 1 lost the step at 1.
TEST_F(RunTest, RangesEndingAtOrBelowZeroRunTheirLastStep) {
    struct Range { double start, end, step; std::size_t steps; };
    for (const Range r : {Range{-1, 0, 0.1, 11}, Range{-1000, 1, 1, 1002}, Range{-3, -1, 0.1, 21},
                          Range{-1000, 0, 0.5, 2001}}) {
        samples.clear();
        resetModelForTests();
        setRange(r.start, r.end, r.step);
        buildProbeChain();
        goCommand();
        ASSERT_EQ(samples.size(), r.steps) << r.start << ".." << r.end << " / " << r.step;
        EXPECT_NEAR(samples.back().time, r.end, 1e-9 * r.step);
        EXPECT_EQ(samples.back().lastPass, 1.0);
    }
}

// A millisecond clock the test controls: waiting moves it on.
struct TestClock {
    static std::int64_t& now() {
        static std::int64_t ms = 0;
        return ms;
    }
    static constexpr MillisecondClockSource source{[] { return now(); }, [](std::int64_t ms) { now() += ms; }};
};

// Regression: pacing added the step truncated to whole milliseconds to the
// deadline, so a step of 0.0015 paced 1.5 simulated seconds in 1.006 s.
// Each step's deadline now follows the simulated time it reaches.
TEST_F(RunTest, RealTimePacingFollowsTheSimulatedTime) {
    for (double step : {0.0015, 0.01, 0.0333}) {
        samples.clear();
        resetModelForTests();
        TestClock::now() = 1000;
        setMillisecondClockForTests(&TestClock::source);
        setRange(0.0, 1.5, step);
        simSettings().runRealTime = true;
        std::vector<std::int64_t> clockAtStep;
        buildProbeChain([&clockAtStep](const Sample&) { clockAtStep.push_back(TestClock::now() - 1000); });
        goCommand();
        setMillisecondClockForTests(nullptr);
        ASSERT_EQ(clockAtStep.size(), samples.size());
        // Step k starts once the one before it has been paced: at k x step,
        // within the clock's millisecond.
        for (std::size_t k = 0; k < samples.size(); ++k)
            EXPECT_LE(std::llabs(clockAtStep[k] - std::llround(samples[k].time * 1000.0)), 1)
                << "step " << step << " at " << samples[k].time;
    }
}

TEST_F(RunTest, ElevenStepsFromZeroToOneWithLastPassOnlyAtTheEnd) {
    setRange(0, 1, 0.1);
    buildProbeChain();
    goCommand();
    ASSERT_EQ(samples.size(), 11u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_TRUE(near(samples[i].time, 0.1 * static_cast<double>(i))) << i;
        EXPECT_EQ(samples[i].lastPass, i == 10 ? 1.0 : 0.0) << i;
        EXPECT_EQ(samples[i].firstPass, i == 0 ? 1.0 : 0.0) << i;
        EXPECT_EQ(samples[i].runCount, 1.0);
    }
    EXPECT_FALSE(runActive());
    EXPECT_EQ(runState().stopCode, kStopNone);
    EXPECT_EQ(hostLog().lastMessage(), "Simulation complete in 1 simulated seconds\n 0 real seconds");
    EXPECT_EQ(shellState().exitCode, kExitSuccess);
}

TEST_F(RunTest, StopWithRestartStartsTheNextRunAndHaltEndsTheSeries) {
    setRange(0, 1, 0.1);
    simSettings().autoRestart = true;
    buildProbeChain([](const Sample& s) {
        if (s.time > 0.25 && runState().stopRequest == 0 && runState().stopCode == 0)
            STOPSIMULATION(s.runCount < 1.5 ? kStopRestart : kStopHalt);
    });
    goCommand();
    // Run 1: 0..0.3 asks, 0.4 takes the stop (last pass); run 2 the same.
    ASSERT_EQ(samples.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const std::size_t k = i % 5;
        EXPECT_EQ(samples[i].runCount, i < 5 ? 1.0 : 2.0) << i;
        EXPECT_TRUE(near(samples[i].time, 0.1 * static_cast<double>(k))) << i;
        EXPECT_EQ(samples[i].lastPass, k == 4 ? 1.0 : 0.0) << i;
        EXPECT_EQ(samples[i].firstPass, k == 0 ? 1.0 : 0.0) << i;
    }
    EXPECT_EQ(runState().stopCode, kStopHalt);
    EXPECT_EQ(hostLog().lastMessage(), "Simulation stopped at time = 0.5");
}

// Regression: a stop asked for in the last step of a run was only taken
// over at the next step, which belonged to the next run of the series: a
// halt ended the series one step into run 2, and a restart request cut run
// 2 to a single step before a third run began.
TEST_F(RunTest, StopAskedForInTheLastStepActsAtTheEndOfThatRun) {
    struct Case {
        int code;
        std::size_t steps;     // evaluations in the whole series
        double lastRunCount;   // "$runCount" of the last evaluation
    };
    // Run 1 asks in its step at t = 1; a halt ends the series there, a
    // restart gives a whole second run (which then halts at its end).
    for (const Case c : {Case{kStopHalt, 11, 1.0}, Case{kStopRestart, 22, 2.0}}) {
        samples.clear();
        hostLog().messages.clear();
        resetModelForTests();
        setRange(0, 1, 0.1);
        simSettings().autoRestart = true;
        buildProbeChain([c](const Sample& s) {
            if (s.lastPass == 1.0) STOPSIMULATION(s.runCount < 1.5 ? c.code : kStopHalt);
        });
        goCommand();
        ASSERT_EQ(samples.size(), c.steps) << c.code;
        EXPECT_EQ(samples.back().runCount, c.lastRunCount) << c.code;
        EXPECT_TRUE(near(samples.back().time, 1.0)) << c.code;
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_TRUE(near(samples[i].time, 0.1 * static_cast<double>(i % 11))) << c.code << " " << i;
        EXPECT_FALSE(runActive());
        EXPECT_EQ(runState().stopRequest, 0) << c.code;
        // The run reached its end: finished, not stopped.
        EXPECT_EQ(runState().stopCode, kStopNone) << c.code;
        EXPECT_EQ(hostLog().lastMessage(), "Simulation complete in 1 simulated seconds\n 0 real seconds");
    }
}

TEST_F(RunTest, ContinueResumesAfterTheLastCompletedStep) {
    setRange(0, 1, 0.1);
    buildProbeChain([](const Sample& s) {
        if (s.time > 0.25 && s.time < 0.35) stopCommand();
    });
    goCommand();
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(runState().stopCode, kStopHalt);
    samples.clear();
    continueCommand();
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_TRUE(near(samples.front().time, 0.5));
    EXPECT_TRUE(near(samples.back().time, 1.0));
    EXPECT_EQ(samples.front().firstPass, 0.0);
    EXPECT_EQ(hostLog().lastMessage(), "Simulation complete in 1 simulated seconds\n 0 real seconds");
    // A finished run is not stopped.
    continueCommand();
    EXPECT_EQ(hostLog().lastMessage(), "Simulation was not stopped");
}

TEST_F(RunTest, SingleStepTwiceFromTheStartGivesTwoStepsAndNoMessage) {
    setRange(0.5, 1, 0.1);
    buildProbeChain();
    stepCommand();
    stepCommand();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_TRUE(near(samples[0].time, 0.5));
    EXPECT_TRUE(near(samples[1].time, 0.6));
    EXPECT_EQ(samples[0].firstPass, 1.0);
    EXPECT_EQ(samples[1].firstPass, 0.0);
    EXPECT_TRUE(hostLog().messages.empty());
    EXPECT_EQ(runState().stopCode, kStopHalt);
    EXPECT_FALSE(runActive());
}

TEST_F(RunTest, ResetTakesOneStepFromTheStartAndReturnsThere) {
    setRange(0, 1, 0.1);
    buildProbeChain();
    goCommand();
    samples.clear();
    resetCommand();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].time, 0.0);
    EXPECT_EQ(runState().simTime, 0.0);
    EXPECT_FALSE(runState().singleStep);
}

TEST_F(RunTest, SeedIsTruncatedAndOnlyTheFirstRunOfASeriesIsSeeded) {
    std::vector<int> seeds;
    const auto installed = engineHooks().seedRandom;
    engineHooks().seedRandom = [&](int seed) { seeds.push_back(seed); };
    setRange(0, 0.2, 0.1);
    simSettings().randomSeed = 3.7;
    simSettings().autoRestart = true;
    buildProbeChain([](const Sample& s) {
        if (s.runCount > 2.5) STOPSIMULATION(kStopHalt);
    });
    goCommand();
    EXPECT_EQ(seeds, std::vector<int>{3});
    // The installed hook seeds the blocks' generator.
    engineHooks().seedRandom = installed;
    goCommand();
    const std::uint32_t afterRun = randomGenerator().state;
    seedRandomGenerator(3);
    EXPECT_EQ(afterRun, randomGenerator().state);
    resetRandomGeneratorForTests();
}

// Regression: the seed setting was converted with a plain cast to int,
// which is undefined for seeds outside the int range (the sanitizer build
// flags it). It now goes through the generator's seeding rule: truncation
// toward zero, and the processor's "integer indefinite" for a seed that
// does not fit in 32 bits.
TEST_F(RunTest, HugeAndNegativeSeedsFollowTheSeedingRule) {
    struct Case {
        double setting;
        int seed;
    };
    const Case cases[] = {{-3.7, -3}, {2147483647.0, 2147483647}, {4294967297.0, INT32_MIN},
                          {1e300, INT32_MIN}, {-1e300, INT32_MIN}, {NAN, INT32_MIN}};
    std::vector<int> seeds;
    engineHooks().seedRandom = [&](int seed) { seeds.push_back(seed); };
    setRange(0, 0.1, 0.1);
    buildProbeChain();
    for (const Case& c : cases) {
        seeds.clear();
        simSettings().randomSeed = c.setting;
        goCommand();
        ASSERT_EQ(seeds.size(), 1u) << c.setting;
        EXPECT_EQ(seeds[0], c.seed) << c.setting;
        EXPECT_EQ(seeds[0], seedFromSetting(c.setting)) << c.setting;
    }
    // The recording hook must not outlive `seeds`.
    engineHooks().seedRandom = nullptr;
}

TEST_F(RunTest, AbortInABlockEndsTheRunWithTheAbortMessage) {
    setRange(0, 1, 0.1);
    buildProbeChain([](const Sample& s) {
        if (s.time > 0.15) reportBlockError(runState().currentBlock, "probe failed");
    });
    hostLog().answer(DVX_IDABORT);
    installShellRecoveryHooks();
    dispatchAtRecoveryPoint(kCmdGo);
    EXPECT_FALSE(runActive());
    EXPECT_EQ(samples.size(), 3u);
    EXPECT_EQ(hostLog().lastMessage(), "Simulation aborted at 0.2 simulated seconds\n 0 real seconds");
    EXPECT_EQ(runState().stopCode, kStopRestart);
    EXPECT_EQ(simSettings().stepSize, 0.1);
    EXPECT_EQ(shellState().exitCode, kExitRunFailed);
}

TEST_F(RunTest, BlockErrorsOfAFinishedRunGiveTheirExitCode) {
    setRange(0, 0.3, 0.1);
    buildProbeChain([](const Sample& s) {
        if (s.time > 0.15 && s.time < 0.25) SETBLOCKERR();
    });
    goCommand();
    EXPECT_EQ(samples.size(), 4u);
    EXPECT_EQ(shellState().exitCode, kExitBlockError);
}

TEST_F(RunTest, ZeroStepIsRefusedAndLeavesNoActiveRun) {
    setRange(0, 1, 0.0);
    buildProbeChain();
    goCommand();
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(hostLog().lastMessage(), "Error, time panel == 0. Reset to non-zero value.");
    EXPECT_FALSE(runActive());
    EXPECT_EQ(shellState().exitCode, kExitRunFailed);
}

TEST_F(RunTest, UnknownMethodSwitchesToEuler) {
    setRange(0, 1, 0.1, 999);
    buildProbeChain();
    hostLog().answer(DVX_IDIGNORE);
    goCommand();
    ASSERT_FALSE(hostLog().messages.empty());
    EXPECT_EQ(hostLog().messages[0].text, "Unknown integration method, switching to Euler");
    EXPECT_EQ(simSettings().method, kMethodEuler);
    EXPECT_EQ(samples.size(), 11u);
}

TEST_F(RunTest, EndMessageSuppressedByTheCommandLine) {
    shellState().startupFlags = kNoEndMessage;
    setRange(0, 1, 0.1);
    buildProbeChain();
    goCommand();
    EXPECT_EQ(samples.size(), 11u);
    EXPECT_TRUE(hostLog().messages.empty());
}

// const 1 -> integrator -> plot: dx/dt = 1 from 0, steps of 0.1 to time 1.
TEST_F(RunTest, EulerIntegratesEveryEvaluatedStep) {
    setRange(0, 1, 0.1);
    Node* c = make("const");
    Node* x = make("integrator");
    wire(c, x);
    wire(x, make("plot"));
    goCommand();
    EXPECT_NEAR(x->out.v.d, 1.1, 1e-12);
    // Snap States makes the end state the next initial condition.
    snapStatesCommand();
    EXPECT_NEAR(setParams(x)[0], 1.1, 1e-12);
    goCommand();
    EXPECT_NEAR(x->out.v.d, 2.2, 1e-12);
}

TEST_F(RunTest, MethodsFromRK2OnEvaluateTheFirstPassWithHalfTheStep) {
    struct Case {
        int method;
        bool withState;
        double expectedStep;
    };
    for (const Case& c : {Case{kMethodEuler, true, 0.1}, Case{kMethodRK2, true, 0.05},
                          Case{kMethodRK2, false, 0.1}}) {
        resetModelForTests();
        samples.clear();
        setRange(0, 0.1, 0.1, c.method);
        Node* a = buildProbeChain();
        if (c.withState) {
            Node* x = make("integrator");
            wire(a, x);
            wire(x, make("plot"));
        }
        goCommand();
        ASSERT_FALSE(samples.empty());
        EXPECT_DOUBLE_EQ(samples[0].step, c.expectedStep) << c.method << c.withState;
        EXPECT_EQ(simSettings().stepSize, 0.1);
    }
}

TEST_F(RunTest, EvaluateOnceRunsBothListsWithoutStayingActive) {
    setRange(0, 1, 0.1);
    buildProbeChain();
    evaluateOnceCommand();
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_FALSE(runActive());
}

TEST_F(RunTest, ExportedTimeAndStep) {
    setRange(0, 0.2, 0.1);
    double t = -1, h = -1;
    buildProbeChain([&](const Sample&) {
        GETSIMTIME(&t);
        GETSIMTIMESTEP(&h);
    });
    goCommand();
    EXPECT_NEAR(t, 0.2, 1e-12);
    EXPECT_EQ(h, 0.1);
    EXPECT_EQ(STOPSIMULATION(2), 2);
    EXPECT_EQ(runState().stopRequest, 2);
}

}  // namespace
}  // namespace dvx::test
