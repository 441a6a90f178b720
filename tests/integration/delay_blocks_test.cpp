// Time delays, unit delays, sample-and-holds and their saved memories.
#include <cmath>
#include <utility>
#include <vector>

#include "blocks/sample_hold.h"
#include "blocks/state_snapshot.h"
#include "blocks/time_delay.h"
#include "blocks/unit_delay.h"
#include "engine/engine_hooks.h"
#include "engine/evaluate.h"
#include "engine/walktree/order.h"
#include "integration_fixture.h"

namespace dvx::test {
namespace {

using Samples = std::vector<std::pair<double, double>>;   // (time, value)

class DelayBlocks : public IntegrationTest {
protected:
    // A gain of 1 on `block`'s output that records (simTime, value) at
    // every evaluation.
    Samples& record(Node* block) {
        Node* seen = gain(1.0);
        wire(block, seen);
        observe(seen);
        gainCounter().observer = [this](Node* g) {
            samples_.emplace_back(runState().simTime, sigValue(static_cast<const SigElem*>(g->inSignals.items[0])));
        };
        return samples_;
    }
    static Node* ramp() {
        Node* r = make("ramp");
        setParam(r, 0, 0.0);
        setParam(r, 1, 1.0);
        return r;
    }
    static Node* timeDelay(double initial, double maxBuffer) {
        Node* d = make("timeDelay");
        setParam(d, 0, initial);
        setParam(d, 1, maxBuffer);
        return d;
    }
    // The samples in the order they will come out: oldest first.
    static std::vector<double> readOrder(const TimeDelayRecord& rec) {
        std::vector<double> out;
        for (int k = 0; k < rec.line.length; ++k) out.push_back(rec.samples[(rec.line.head + 1 + k) % rec.line.length]);
        return out;
    }

private:
    Samples samples_;
};

// ---- timeDelay layout -----------------------------------------------------

TEST_F(DelayBlocks, LineLayoutFollowsDelayStepAndBufferLimit) {
    struct Case {
        double delay, step, maxBuffer;
        int length;
        double interval;
    };
    const Case cases[] = {
        {0.2, 0.05, 128, 4, 0.05},
        {0.01, 0.05, 128, 0, 0.0},    // shorter than half a sample: pass-through
        {100, 0.05, 128, 125, 0.8},   // c = 16 steps per sample
        {1.0, 0.05, 1, 2, 0.55},      // a limit below 2 counts as 2: c = 11
    };
    for (const Case& c : cases) {
        Node* d = timeDelay(0.0, c.maxBuffer);
        timeDelayRunStart(d);
        relayTimeDelay(d, c.delay, c.step, c.step, 0.0);
        const TimeDelayRecord& rec = *timeDelayRecord(d);
        EXPECT_EQ(rec.line.length, c.length) << c.delay;
        if (c.length > 0) {
            EXPECT_NEAR(rec.line.interval, c.interval, 1e-12) << c.delay;
            EXPECT_EQ(rec.line.currentDelay, c.delay);
        } else {
            EXPECT_EQ(rec.line.currentDelay, 0.0);   // unchanged: laid out again next time
        }
    }
}

TEST_F(DelayBlocks, BufferLimitIsClampedToTwoThrough8191) {
    const std::pair<double, int> cases[] = {{128.9, 128}, {1, 2}, {0, 2}, {8191, 8191}, {9000, 8191}, {-5, 8191}, {70000, 8191}};
    for (auto [set, limit] : cases) EXPECT_EQ(delayBufferLimit(set), limit) << set;
    Node* d = timeDelay(0.0, -5);
    timeDelayRunStart(d);
    EXPECT_EQ(workingParams(d)[1], 8191);
}

TEST_F(DelayBlocks, ShrinkKeepsTheNewestSamplesInOrder) {
    for (int head = 0; head < 4; ++head) {
        Node* d = timeDelay(0.0, 128);
        timeDelayRunStart(d);
        relayTimeDelay(d, 0.2, 0.05, 0.05, 0.0);
        TimeDelayRecord& rec = *timeDelayRecord(d);
        rec.line.head = static_cast<std::uint16_t>(head);
        for (int k = 0; k < 4; ++k) rec.samples[(head + 1 + k) % 4] = k;   // 0 oldest .. 3 newest
        relayTimeDelay(d, 0.1, 0.05, 0.05, 0.0);
        ASSERT_EQ(rec.line.length, 2);
        EXPECT_EQ(readOrder(rec), (std::vector<double>{2, 3})) << "head " << head;
    }
}

TEST_F(DelayBlocks, GrowKeepsOldSamplesFirstThenFillValues) {
    for (int head = 0; head < 2; ++head) {
        Node* d = timeDelay(0.0, 128);
        timeDelayRunStart(d);
        relayTimeDelay(d, 0.1, 0.05, 0.05, 0.0);
        TimeDelayRecord& rec = *timeDelayRecord(d);
        rec.line.head = static_cast<std::uint16_t>(head);
        for (int k = 0; k < 2; ++k) rec.samples[(head + 1 + k) % 2] = k;
        relayTimeDelay(d, 0.2, 0.05, 0.05, 9.0);
        ASSERT_EQ(rec.line.length, 4);
        EXPECT_EQ(readOrder(rec), (std::vector<double>{0, 1, 9, 9})) << "head " << head;
        EXPECT_EQ(rec.capacity, 4);
    }
}

TEST_F(DelayBlocks, CapacityDoublesButStaysWithinTheLimit) {
    Node* d = timeDelay(0.0, 5);
    timeDelayRunStart(d);
    relayTimeDelay(d, 0.15, 0.05, 0.05, 0.0);
    EXPECT_EQ(timeDelayRecord(d)->capacity, 3);
    relayTimeDelay(d, 0.2, 0.05, 0.05, 0.0);   // twice 3 would be 6
    EXPECT_EQ(timeDelayRecord(d)->line.length, 4);
    EXPECT_EQ(timeDelayRecord(d)->capacity, 5);
}

// ---- timeDelay in a run -----------------------------------------------------

TEST_F(DelayBlocks, DelayedRampStartsWithTheInitialCondition) {
    setRange(0.0, 1.0, 0.05, kMethodEuler);
    Node* d = timeDelay(-7.0, 128);
    wire(constant(0.2), d, 1);
    wire(ramp(), d, 2);
    const Samples& seen = record(d);
    goCommand();
    ASSERT_EQ(seen.size(), 21u);
    for (const auto& [t, v] : seen) {
        if (t < 0.2 - 1e-9)
            EXPECT_EQ(v, -7.0) << t;
        else
            EXPECT_NEAR(v, t - 0.2, 1e-9) << t;
    }
}

TEST_F(DelayBlocks, ShortDelayPassesTheInputThrough) {
    setRange(0.0, 0.5, 0.05, kMethodEuler);
    Node* d = timeDelay(-7.0, 128);
    wire(constant(0.01), d, 1);
    wire(ramp(), d, 2);
    const Samples& seen = record(d);
    goCommand();
    ASSERT_FALSE(seen.empty());
    for (const auto& [t, v] : seen) EXPECT_NEAR(v, t, 1e-12);
}

TEST_F(DelayBlocks, GrowingDelayFirstEmptiesTheOldSamplesThenRepeatsTheInput) {
    setRange(0.0, 1.0, 0.05, kMethodEuler);
    Node* d = timeDelay(0.0, 128);
    Node* delay = make("summingJunction");
    Node* longer = make("step");
    setParam(longer, 0, 0.47);
    setParam(longer, 1, 0.1);
    wire(constant(0.1), delay, 1);
    wire(longer, delay, 2);
    wire(delay, d, 1);
    wire(ramp(), d, 2);
    const Samples& seen = record(d);
    goCommand();
    // Steps at 0.5, 0.55: the two samples of the old line (0.4, 0.45); at
    // 0.6, 0.65: the input at the change (0.5) twice; then x(t - 0.2).
    std::vector<std::pair<double, double>> expected = {{0.45, 0.35}, {0.5, 0.4}, {0.55, 0.45}, {0.6, 0.5},
                                                      {0.65, 0.5}, {0.7, 0.5}, {0.75, 0.55}};
    for (auto [t, v] : expected) {
        const int k = static_cast<int>(std::lround(t / 0.05));
        ASSERT_LT(static_cast<std::size_t>(k), seen.size());
        EXPECT_NEAR(seen[k].second, v, 1e-9) << t;
    }
}

// A delay input that is not a number (a NaN the math library substituted
// upstream) used to reach the line layout, where the sample count became a
// negative integer and the shrink moved a negative number of bytes. Like a
// negative delay it now counts as 0: the input passes straight through.
TEST_F(DelayBlocks, NotANumberDelayCountsAsZeroAndPassesTheInputThrough) {
    setRange(0.0, 0.5, 0.05, kMethodEuler);
    Node* d = timeDelay(-7.0, 128);
    wire(constant(std::nan("")), d, 1);
    wire(ramp(), d, 2);
    const Samples& seen = record(d);
    goCommand();
    ASSERT_FALSE(seen.empty());
    for (const auto& [t, v] : seen) EXPECT_NEAR(v, t, 1e-12);
    EXPECT_EQ(timeDelayRecord(d)->line.length, 0);
}

// ---- unitDelay and sampleHold ----------------------------------------------

TEST_F(DelayBlocks, UnitDelayClockedEveryStepDelaysByOneStep) {
    setRange(0.0, 1.0, 0.1, kMethodEuler);
    Node* u = make("unitDelay");
    setParam(u, 0, 4.0);
    wire(constant(1.0), u, 1);
    wire(ramp(), u, 2);
    const Samples& seen = record(u);
    goCommand();
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[0].second, 4.0);
    for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_NEAR(seen[k].second, seen[k - 1].first, 1e-12) << k;
}

// Regression: under RK2 and RK4 the delay latched again at the midpoint
// stage (half a step passes the 0.49-step spacing), so a delay clocked by
// a constant 1 gave half-step values. Under every method it delays by one
// step of the run.
TEST_F(DelayBlocks, UnitDelayClockedEveryStepDelaysByOneStepUnderEveryMethod) {
    for (int method = kMethodEuler; method <= kMethodBackwardEuler; ++method) {
        resetModelForTests();
        setRange(0.0, 1.0, 0.1, method);
        Node* u = make("unitDelay");
        setParam(u, 0, 4.0);
        wire(constant(1.0), u, 1);
        wire(ramp(), u, 2);
        Node* x = integrator(0.0);   // states, so the methods run their stages
        wire(constant(1.0), x);
        observe(x);
        Samples& seen = record(u);
        seen.clear();
        goCommand();
        // The last evaluation at each step's own time (a stage may evaluate
        // at the next step's time before the step itself does).
        std::vector<double> atStep(11, -1.0);
        for (const auto& [t, v] : seen) {
            const double k = std::round(t / 0.1);
            if (std::fabs(t - 0.1 * k) < 1e-9 && k >= 0 && k <= 10) atStep[static_cast<std::size_t>(k)] = v;
        }
        EXPECT_EQ(atStep[0], 4.0) << method;
        for (std::size_t k = 1; k < atStep.size(); ++k)
            EXPECT_NEAR(atStep[k], 0.1 * static_cast<double>(k - 1), 1e-9) << "method " << method << " step " << k;
    }
}

TEST_F(DelayBlocks, UnitDelayLatchesOncePerPoint49Step) {
    setRange(0.0, 1.0, 0.05, kMethodEuler);
    Node* u = make("unitDelay");
    wire(constant(1.0), u, 1);
    wire(constant(2.0), u, 2);
    observe(u);
    order(false);
    runStartBlock(u);
    UnitDelayRecord& rec = *unitDelayRecord(u);
    struct Probe {
        double t;
        bool latches;
    };
    // Several evaluations at one time, then 0.4 and 0.5 of a step later.
    for (const Probe p : {Probe{0.0, true}, Probe{0.0, false}, Probe{0.0, false}, Probe{0.02, false}, Probe{0.025, true}}) {
        runState().simTime = p.t;
        rec.flags = 0;
        evaluateUnitDelay(u);
        EXPECT_EQ((rec.flags & kUnitDelayLatchPending) != 0, p.latches) << p.t;
    }
    unitDelayStore(u);
    EXPECT_EQ(rec.stored, 2.0);
    EXPECT_EQ(rec.flags & kUnitDelayLatchPending, 0);
}

TEST_F(DelayBlocks, SampleHoldWithAZeroClockKeepsItsInitialCondition) {
    for (double clock : {0.0, 1.0}) {
        resetModelForTests();
        setRange(0.0, 1.0, 0.1, kMethodEuler);
        Node* s = make("sampleHold");
        setParam(s, 0, 6.0);
        wire(constant(clock), s, 1);
        wire(ramp(), s, 2);
        Samples& seen = record(s);
        seen.clear();
        goCommand();
        ASSERT_EQ(seen.size(), 11u);
        for (const auto& [t, v] : seen) EXPECT_NEAR(v, clock == 0.0 ? 6.0 : t, 1e-12) << clock << " " << t;
    }
}

// ---- Saved memories ----------------------------------------------------------

TEST_F(DelayBlocks, SavedMemoriesComeBackAfterAnAttempt) {
    setRange(0.0, 1.0, 0.05, kMethodEuler);
    Node* u = make("unitDelay");
    Node* s = make("sampleHold");
    Node* d = timeDelay(0.0, 128);
    for (Node* b : {u, s}) {
        wire(constant(1.0), b, 1);
        wire(ramp(), b, 2);
        observe(b);
    }
    wire(constant(0.1), d, 1);
    wire(ramp(), d, 2);
    observe(d);
    order(false);
    for (Node* b : {u, s, d}) runStartBlock(b);
    runState().simTime = 0.3;
    evaluateAll();
    runState().simTime = 0.35;
    evaluateAll();

    UnitDelayRecord& ur = *unitDelayRecord(u);
    TimeDelayRecord& dr = *timeDelayRecord(d);
    ur.flags |= kUnitDelayLatchPending;
    const UnitDelayRecord unitBefore = ur;
    const double holdBefore = s->out.v.d;
    const DelayLineState lineBefore = dr.line;
    const std::vector<double> samplesBefore(dr.samples, dr.samples + dr.line.length);
    saveBlockMemories();

    // An attempt that moves everything on, the line laid out anew included.
    ur.flags &= static_cast<std::uint8_t>(~kUnitDelayLatchPending);
    runState().simTime = 0.9;
    evaluateAll();
    relayTimeDelay(d, 0.3, 0.05, 0.05, 5.0);
    ASSERT_NE(dr.line.length, lineBefore.length);
    restoreBlockMemories();

    EXPECT_EQ(ur.stored, unitBefore.stored);
    EXPECT_EQ(ur.lastLatch, unitBefore.lastLatch);
    EXPECT_NE(ur.flags & kUnitDelayLatchPending, 0);
    EXPECT_EQ(s->out.v.d, holdBefore);
    EXPECT_EQ(dr.line.length, lineBefore.length);
    EXPECT_EQ(dr.line.head, lineBefore.head);
    EXPECT_EQ(dr.line.lastShift, lineBefore.lastShift);
    EXPECT_EQ(dr.line.interval, lineBefore.interval);
    EXPECT_EQ(dr.line.currentDelay, lineBefore.currentDelay);
    EXPECT_EQ(std::vector<double>(dr.samples, dr.samples + dr.line.length), samplesBefore);
}

}  // namespace
}  // namespace dvx::test
