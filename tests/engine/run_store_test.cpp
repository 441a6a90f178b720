// The run store: the outputs the step forms write and the states the fused
// steps move live in contiguous arrays in execution order while the run
// loop steps, and the blocks' own elements are brought up to date whenever
// anything else may read them - a message handled between steps, a pause,
// the end of the run - and read back after anything else wrote them.
// Before the store the forms and the passes reached every value through its
// block, one allocation each, in no order.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/evaluate.h"
#include "engine/finite_values.h"
#include "engine/integration.h"
#include "engine/run_store.h"
#include "engine_fixture.h"
#include "model/util/host.h"

namespace dvx::test {
namespace {

// A host that has a message at one chosen step, and handling it runs
// `action` (a reader or a writer of the diagram, as a meter, a dialog or a
// poke would be). `announcing`: it says so before handling it (as the
// window's and the batch program's hosts do); otherwise the run loop cannot
// tell when a message comes.
class OneMessageHost : public ScriptedHost {
public:
    int messageAt = -1;
    bool announcing = true;
    std::function<void()> action;
    int handled = 0;

    bool announcesMessages() const override { return announcing; }
    bool pumpOneMessage() override {
        const bool due = pumps == messageAt;
        ++pumps;
        if (!due || !action) return false;
        ++handled;
        if (announcing) noteMessageHandling();
        action();
        return true;
    }
};

// A host that says when a message may be waiting (as the fallback host
// does through the exchange pump): with the flag clear the run loop does
// not call its pump at all; with it set, at every step.
class FlaggedHost : public ScriptedHost {
public:
    bool waiting = false;
    const bool* messagesMayWait() const override { return &waiting; }
};

class RunStoreTest : public EngineTest {
protected:
    void TearDown() override {
        setHost(&testHost());
        EngineTest::TearDown();
    }

    // x' = 1 from x(0) = x0, g = gain * x, s = g - x, both drawn.
    struct Diagram {
        Node* rate;
        Node* x;
        Node* g;
        Node* s;
    };
    Diagram build(double x0, double gain) {
        Diagram d{};
        d.rate = make("const");
        setParam(d.rate, 0, 1.0);
        d.x = make("integrator");
        setParam(d.x, 0, x0);
        wire(d.rate, d.x);
        d.g = make("gain");
        setParam(d.g, 0, gain);
        wire(d.x, d.g);
        d.s = make("summingJunction");
        wire(d.g, d.s, 1);
        wire(d.x, d.s, 2);
        inputWart(d.s, 2)->label = '-';
        Node* plot = make("plot");
        wire(d.s, plot);
        return d;
    }

    OneMessageHost host_;
};

bool inStore(const RunStore& store, const void* p) {
    for (const SigElem& e : store.values)
        if (p == &e || p == &e.v.d) return true;
    for (const SigElem& e : store.states)
        if (p == &e || p == &e.v.d) return true;
    return false;
}

// The forms' outputs in execution-table order, the states in stateBlocks
// order, and every reader of them - the entries' inputs, the state table's
// derivatives, the blocks' inSignals - pointed into the store.
TEST_F(RunStoreTest, TheStoreFollowsTheExecutionOrderAndTheReadersPointIntoIt) {
    const Diagram d = build(0.5, 3.0);
    ASSERT_EQ(orderAtRecoveryPoint(true), 0);
    const ExecutionLists& l = lists();
    const RunStore& store = l.store;
    ASSERT_TRUE(store.built);
    ASSERT_EQ(store.values.size(), 2u);   // the gain, the sum
    std::size_t next = 0;
    for (const CompiledBlock& e : l.compiledExecution.entries) {
        if (e.block != d.g && e.block != d.s) continue;
        ASSERT_LT(next, store.values.size());
        EXPECT_EQ(store.valueBlocks[next], e.block);
        EXPECT_EQ(entryOutputValue(e), &store.values[next].v.d);
        ++next;
    }
    EXPECT_EQ(next, 2u);
    ASSERT_EQ(store.states.size(), 1u);
    EXPECT_EQ(store.stateBlocks[0], d.x);
    for (const CompiledBlock& e : l.compiledExecution.entries) {
        if (e.block == d.g) {
            EXPECT_EQ(e.a, &store.states[0].v.d);
        }
        if (e.block == d.s) {
            EXPECT_EQ(e.a, &store.values[0].v.d);
            EXPECT_EQ(e.b, &store.states[0].v.d);
            for (int k = 0; k < e.inCount; ++k) EXPECT_TRUE(inStore(store, e.in[k])) << k;
        }
    }
    EXPECT_TRUE(inStore(store, d.s->inSignals.items[0]));
    EXPECT_TRUE(inStore(store, d.s->inSignals.items[1]));
    EXPECT_TRUE(inStore(store, d.g->inSignals.items[0]));
    EXPECT_FALSE(inStore(store, d.x->inSignals.items[0]));   // the const keeps its own element
    EXPECT_EQ(store.stateData[0].derivative, &d.rate->out.v.d);
}

// A message between steps - from a host that announces it, and from one
// that does not - sees the values of the steps before it in the
// blocks' own elements; so do the end of the run and a single step (a
// pause). With h = 0.5 and x' = 1 every value is exact: after n steps
// x = x0 + n h, and the last evaluation saw x0 + (n - 1) h.
TEST_F(RunStoreTest, TheBlocksHoldTheRunsValuesBetweenStepsAtAPauseAndAtTheEnd) {
    const double x0 = 0.5, h = 0.5;
    const Diagram d = build(x0, 3.0);
    setRange(0, 5, h, kMethodEuler);   // 11 steps
    double seenX = -1, seenG = -1, seenS = -1, seenAux = -1;
    bool heldWhileSeen = true;
    for (const bool announcing : {true, false}) {
        host_.pumps = host_.handled = 0;
        host_.announcing = announcing;
        host_.messageAt = 4;
        host_.action = [&] {
            seenX = d.x->out.v.d;
            seenG = d.g->out.v.d;
            seenS = d.s->out.v.d;
            seenAux = d.x->aux.v.d;
            heldWhileSeen = lists().store.held;
        };
        setHost(&host_);
        goCommand();
        ASSERT_EQ(host_.handled, 1);
        EXPECT_FALSE(heldWhileSeen);
        EXPECT_EQ(seenX, x0 + 4 * h);
        EXPECT_EQ(seenG, 3.0 * (x0 + 3 * h));
        EXPECT_EQ(seenS, 2.0 * (x0 + 3 * h));
        EXPECT_EQ(seenAux, 1.0);
        // The end: eleven steps taken, the last evaluation at t = 5.
        EXPECT_FALSE(lists().store.held);
        EXPECT_EQ(d.x->out.v.d, x0 + 11 * h);
        EXPECT_EQ(d.g->out.v.d, 3.0 * (x0 + 10 * h));
        EXPECT_EQ(d.s->out.v.d, 2.0 * (x0 + 10 * h));
    }

    // A single step from the start, then another: each leaves its values.
    host_.messageAt = -1;
    stepCommand();
    EXPECT_FALSE(lists().store.held);
    EXPECT_EQ(d.x->out.v.d, x0 + h);
    EXPECT_EQ(d.g->out.v.d, 3.0 * x0);
    stepCommand();
    EXPECT_EQ(d.x->out.v.d, x0 + 2 * h);
    EXPECT_EQ(d.g->out.v.d, 3.0 * (x0 + h));
    EXPECT_EQ(d.s->out.v.d, 2.0 * (x0 + h));
}

// What a message writes between steps - a state set (a poke, a snapshot
// restore), a gain changed in its dialog, a form's output overwritten - is
// what the next step works on.
TEST_F(RunStoreTest, AWriteBetweenStepsIsSeenByTheNextStep) {
    const double h = 0.5;
    // The last evaluation of a step is at its start (Euler), its midpoint
    // (RK2) or its end (RK4): x there is the step's start plus this part of h.
    const struct {
        int method;
        double lastStage;
    } cases[] = {{kMethodEuler, 0.0}, {kMethodRK2, 0.5}, {kMethodRK4, 1.0}};
    for (const auto [method, lastStage] : cases) {
        resetModelForTests();
        resetRunControlForTests();
        const Diagram d = build(0.5, 3.0);
        setRange(0, 5, h, method);
        host_.pumps = 0;
        host_.handled = 0;
        host_.messageAt = 4;
        host_.action = [&] {
            setState(d.x, 10.0);
            workingParams(d.g)[0] = 5.0;
        };
        setHost(&host_);
        goCommand();
        ASSERT_EQ(host_.handled, 1);
        // x' = 1 integrates exactly by every method: from 10 at the fifth
        // step, seven more steps; the last step started at x = 10 + 6 h.
        const double last = 10.0 + (6 + lastStage) * h;
        EXPECT_EQ(d.x->out.v.d, 10.0 + 7 * h) << method;
        EXPECT_EQ(d.g->out.v.d, 5.0 * last) << method;
        EXPECT_EQ(d.s->out.v.d, 4.0 * last) << method;
    }
}

// A message that orders the diagram again between steps makes a new plan:
// the run loop sees the generation move, steps on the new tables and store,
// and ends with the values of an undisturbed run.
TEST_F(RunStoreTest, AnOrderingBetweenStepsGivesANewPlanTheLoopStepsOn) {
    const double x0 = 0.5, h = 0.5;
    const Diagram d = build(x0, 3.0);
    setRange(0, 5, h, kMethodRK4);
    std::uint64_t before = 0, after = 0;
    host_.messageAt = 4;
    host_.action = [&] {
        before = lists().generation;
        order(true);
        after = lists().generation;
    };
    setHost(&host_);
    goCommand();
    ASSERT_EQ(host_.handled, 1);
    EXPECT_NE(after, before);
    EXPECT_TRUE(lists().store.built);
    EXPECT_EQ(d.x->out.v.d, x0 + 11 * h);
    // RK4's last evaluation is at the end of the last step.
    EXPECT_EQ(d.g->out.v.d, 3.0 * (x0 + 11 * h));
    EXPECT_EQ(d.s->out.v.d, 2.0 * (x0 + 11 * h));
    const std::uint64_t g = lists().generation;
    invalidatePlan();
    EXPECT_NE(lists().generation, g);
}

// Plans whose blocks are written from outside the tables during a step keep
// no store; an evaluation outside a run leaves the blocks up to date.
TEST_F(RunStoreTest, OnlyPlansWrittenByTheTablesAloneKeepAStore) {
    Diagram d = build(0.5, 3.0);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_TRUE(lists().store.built);
    d.x->out.v.d = 2.0;
    evaluateAll();
    EXPECT_FALSE(lists().store.held);
    EXPECT_EQ(d.g->out.v.d, 6.0);
    EXPECT_EQ(d.s->out.v.d, 4.0);

    resetModelForTests();
    Node* rate = make("const");
    Node* limited = make("limitedIntegrator");
    wire(rate, limited);
    Node* g = make("gain");
    wire(limited, g);
    wire(g, make("plot"));
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_FALSE(lists().store.built);
    for (const CompiledBlock& e : lists().compiledExecution.entries)
        if (e.block == g) {
            EXPECT_EQ(entryOutputValue(e), &g->out.v.d);
        }
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// The fused passes on the store test the states they reach by ORing bits:
// the answer is std::isfinite's for every kind of double, and one value
// that is not finite among finite ones is seen.
TEST(NotFiniteBitTest, AgreesWithIsFiniteAndSurvivesTheOr) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::signaling_NaN()};
    for (const double v : values) {
        EXPECT_EQ(anyNotFinite(notFiniteBit(v)), !std::isfinite(v)) << v;
        std::uint64_t bits = 0;
        for (const double w : {1.0, -std::numeric_limits<double>::max(), v, 3.0}) bits |= notFiniteBit(w);
        EXPECT_EQ(anyNotFinite(bits), !std::isfinite(v)) << v;
    }
}

// The run loop pumped every host at every step, also one that knows it has
// nothing to handle; a flagged host is pumped exactly while its flag says a
// message may wait, and the run's values are the same either way.
TEST_F(RunStoreTest, AHostIsPumpedOnlyWhileItsFlagSaysAMessageMayWait) {
    const double x0 = 0.5, h = 0.5;
    const Diagram d = build(x0, 3.0);
    setRange(0, 5, h, kMethodRK4);   // 11 steps
    FlaggedHost flagged;
    const struct {
        bool waiting;
        int pumps;
    } cases[] = {{false, 0}, {true, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waiting);
        flagged.pumps = 0;
        flagged.waiting = c.waiting;
        setHost(&flagged);
        goCommand();
        EXPECT_EQ(flagged.pumps, c.pumps);
        EXPECT_EQ(d.x->out.v.d, x0 + 11 * h);
        EXPECT_EQ(d.s->out.v.d, 2.0 * (x0 + 10 * h + h));
    }
}

}  // namespace
}  // namespace dvx::test
