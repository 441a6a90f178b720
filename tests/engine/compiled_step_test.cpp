// Compiled runs of a whole integration step: under Euler (a large
// diagram), Trapezoidal, RK2 and RK4 a diagram whose state table allows the
// fused step runs its whole step natively (the counter says so), and every value the output blocks
// record at every step, and every state, derivative and integration record
// at the end, has the interpreted run's bits - with a block without a C
// form called back in the middle of the order too. Diagrams and methods the
// whole step does not serve (a reset integrator, an adaptive method) run
// on the step tables as before, with the interpreted bits.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/compiled_run.h"
#include "engine/compiled_step.h"
#include "engine/engine_fixture.h"
#include "engine/integration.h"
#include "engine/sim_commands.h"
#include "model/blocks.h"
#include "model/util/host.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What a run leaves: the value each display read at each display time, in
// order, and at the end every state block's output, derivative and record.
struct Record {
    std::vector<double> displayed;
    std::vector<double> ends;
};

class CompiledStepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        char folder[] = "/tmp/dravex_compiled_step_XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        cache_ = folder;
        ::setenv("XDG_CACHE_HOME", folder, 1);
        // No driver's step: between the evaluation and the integration
        // only the output blocks read the blocks' elements.
        engineHooks().realTime.perStep = nullptr;
        // Every display records its input: the output blocks see exactly
        // what the lowered step wrote back.
        probe("display", [this](Node* b) {
            const auto* e = static_cast<const SigElem*>(b->inSignals.items[0]);
            record_.displayed.push_back(e ? sigValue(e) : -1.0);
        });
    }
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(cache_);
        EngineTest::TearDown();
    }

    void show(Node* b) { wire(b, make("display")); }

    // x' = 10 (y - x), y' = x (28 - z) - y, z' = x y - 8/3 z, from (1, 1, 1),
    // each state and two sums on a display. With `calledBack`, 8/3 z is
    // negated by a -X block (no C form: called back between the forms)
    // and added. With `limited`, z is a limited integrator held below 30
    // (the bound computed by a gain: an output of the store), so the clamp
    // after the step reads and sets what the step wrote back.
    void buildLorenz(bool calledBack, bool limited = false) {
        Node* x = make("integrator");
        Node* y = make("integrator");
        Node* z = make(limited ? "limitedIntegrator" : "integrator");
        if (limited) {
            Node* fifteen = make("const");
            setParam(fifteen, 0, 15.0);
            Node* twice = make("gain");
            setParam(twice, 0, 2.0);
            wire(fifteen, twice);
            wire(twice, z, 2);
            Node* floor = make("const");
            setParam(floor, 0, -100.0);
            wire(floor, z, 3);
        }
        for (Node* s : {x, y, z}) setParam(s, 0, 1.0);
        Node* rho = make("const");
        setParam(rho, 0, 28.0);
        Node* s1 = make("summingJunction");
        wire(y, s1, 1);
        wire(x, s1, 2);
        inputWart(s1, 2)->label = '-';
        Node* sigma = make("gain");
        setParam(sigma, 0, 10.0);
        wire(s1, sigma);
        wire(sigma, x);
        Node* s2 = make("summingJunction");
        wire(rho, s2, 1);
        wire(z, s2, 2);
        inputWart(s2, 2)->label = '-';
        Node* p1 = make("*");
        wire(x, p1, 1);
        wire(s2, p1, 2);
        Node* s3 = make("summingJunction");
        wire(p1, s3, 1);
        wire(y, s3, 2);
        inputWart(s3, 2)->label = '-';
        wire(s3, y);
        Node* p2 = make("*");
        wire(x, p2, 1);
        wire(y, p2, 2);
        Node* beta = make("gain");
        setParam(beta, 0, 8.0 / 3.0);
        wire(z, beta);
        Node* s4 = make("summingJunction");
        wire(p2, s4, 1);
        if (calledBack) {
            negate_ = make("-X");
            wire(beta, negate_);
            wire(negate_, s4, 2);
        } else {
            wire(beta, s4, 2);
            inputWart(s4, 2)->label = '-';
        }
        wire(s4, z);
        states_ = {x, y, z};
        for (Node* b : {x, y, z, s1, s4}) show(b);
    }

    // A sinusoid through `lags` first-order lags y' = u - y in series.
    void buildChain(int lags) {
        Node* previous = make("sinusoid");
        states_.clear();
        for (int i = 0; i < lags; ++i) {
            Node* sum = make("summingJunction");
            Node* y = make("integrator");
            wire(previous, sum, 1);
            wire(y, sum, 2);
            inputWart(sum, 2)->label = '-';
            wire(sum, y);
            states_.push_back(y);
            previous = y;
            if (i % 7 == 0) show(sum);
        }
        show(previous);
    }

    Record run(bool compiled) {
        record_ = {};
        const CompiledRunScope scope(compiled);
        goCommand();
        for (Node* s : states_) {
            const IntegrationRecord& r = *integrationRecord(s);
            for (double v : {s->out.v.d, s->aux.v.d, r.startState, r.table[0], r.table[1], r.table[2], r.table[3]})
                record_.ends.push_back(v);
        }
        return record_;
    }

    static void expectSameBits(const Record& compiled, const Record& interpreted, const std::string& what) {
        ASSERT_EQ(compiled.displayed.size(), interpreted.displayed.size()) << what;
        for (std::size_t i = 0; i < interpreted.displayed.size(); ++i)
            ASSERT_TRUE(sameBits(compiled.displayed[i], interpreted.displayed[i]))
                << what << " display value " << i << ": " << compiled.displayed[i] << " vs "
                << interpreted.displayed[i];
        ASSERT_EQ(compiled.ends.size(), interpreted.ends.size()) << what;
        for (std::size_t i = 0; i < interpreted.ends.size(); ++i)
            EXPECT_TRUE(sameBits(compiled.ends[i], interpreted.ends[i]))
                << what << " state value " << i << ": " << compiled.ends[i] << " vs " << interpreted.ends[i];
    }

    // The text of the whole step as the current ordering lowers it.
    static std::string stepText(int method) {
        NativeStep step;
        std::string text;
        lowerWholeStepToC(lists(), method, step, text);
        return text;
    }

    static int entryOf(const Node* block) {
        const auto& entries = lists().compiledExecution.entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].block == block) return static_cast<int>(i);
        return -1;
    }

    fs::path cache_;
    Record record_;
    std::vector<Node*> states_;
    Node* negate_ = nullptr;
};

// A host with one message at a chosen step: handling it reads every state
// block's output, derivative and record, as a dialog or an exchange request
// would. `announcing`: it says so before handling it (the run loop brings
// the blocks up to date then); otherwise the loop does so before every pump.
class ReadingHost : public ScriptedHost {
public:
    int messageAt = -1;
    bool announcing = true;
    std::vector<Node*> states;
    std::vector<double> seen;

    bool announcesMessages() const override { return announcing; }
    bool pumpOneMessage() override {
        if (pumps++ != messageAt) return false;
        if (announcing) noteMessageHandling();
        for (Node* s : states) {
            const IntegrationRecord& r = *integrationRecord(s);
            for (double v : {s->out.v.d, s->aux.v.d, r.startState, r.table[0], r.table[1], r.table[2], r.table[3]})
                seen.push_back(v);
        }
        return false;
    }
};

struct Method {
    int code;
    const char* name;
};
const Method kFixedStepMethods[] = {
    {kMethodEuler, "Euler"}, {kMethodTrapezoidal, "Trapezoidal"}, {kMethodRK2, "RK2"}, {kMethodRK4, "RK4"}};

struct Diagram {
    const char* name;
    bool chain;
    bool calledBack;
    bool limited;
};

TEST_F(CompiledStepTest, TheWholeStepRunsNativelyWithTheInterpretedBitsAtEveryStep) {
    const Diagram diagrams[] = {{"lorenz", false, false, false},
                                {"chain", true, false, false},
                                {"lorenz with a called-back block", false, true, false},
                                {"lorenz with a limited integrator", false, false, true}};
    for (const Diagram& d : diagrams) {
        for (const Method& m : kFixedStepMethods) {
            const std::string what = std::string(d.name) + " " + m.name;
            resetModelForTests();
            if (d.chain)
                buildChain(20);
            else
                buildLorenz(d.calledBack, d.limited);
            setRange(0, 2, 1e-2, m.code);
            const Record interpreted = run(false);
            const long long before = compiledRunCounters().wholeSteps;
            const Record compiled = run(true);
            // 201 steps, each taken by the lowered step - except Euler on
            // the small diagrams, which stays on the step tables.
            const bool whole = d.chain || m.code != kMethodEuler;
            EXPECT_EQ(compiledRunCounters().wholeSteps - before, whole ? 201 : 0) << what;
            EXPECT_EQ(lists().nativeStep.method, whole ? m.code : 0) << what;
            EXPECT_NE(lists().compiledExecution.native.fn, nullptr) << what;
            expectSameBits(compiled, interpreted, what);
            EXPECT_EQ(interpreted.displayed.size(), 201u * (d.chain ? 4 : 5)) << what;
            EXPECT_FALSE(sameBits(states_[0]->out.v.d, d.chain ? 0.0 : 1.0)) << what << ": the states did not move";
            if (d.limited) {
                // The clamp bit: z reached its bound during the run.
                double highest = 0.0;
                for (std::size_t i = 2; i < interpreted.displayed.size(); i += 5)
                    highest = std::max(highest, interpreted.displayed[i]);
                EXPECT_EQ(highest, 30.0) << what;
            }
            if (d.calledBack && whole) {
                const std::string text = stepText(m.code);
                const int at = entryOf(negate_);
                ASSERT_GE(at, 0) << what;
                EXPECT_NE(text.find("call(t, " + std::to_string(at) + ")"), std::string::npos) << what << "\n"
                                                                                               << text;
            }
        }
    }
}

// The chain's derivatives sit in the store in state order and the sinusoid
// is a statement: the lowered step calls nothing back.
TEST_F(CompiledStepTest, TheChainIsLoweredWithoutACallBack) {
    buildChain(5);
    setRange(0, 1, 1e-2, kMethodRK4);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    const std::string text = stepText(kMethodRK4);
    ASSERT_NE(text.find("dravex_step_integrate"), std::string::npos);
    EXPECT_NE(text.find("sin(("), std::string::npos) << text;
    // Every call back is the sinusoid's error path (each evaluation's copy).
    int calls = 0, errorPaths = 0;
    for (auto at = text.find("call(t, "); at != std::string::npos; at = text.find("call(t, ", at + 1)) ++calls;
    for (auto at = text.find("else ("); at != std::string::npos; at = text.find("else (", at + 1)) ++errorPaths;
    EXPECT_GT(calls, 0) << text;
    EXPECT_EQ(calls, errorPaths) << text;
}

// A reset integrator (its state table is not independent) and an adaptive
// method are not lowered as a whole step; their compiled runs keep the
// interpreted bits.
TEST_F(CompiledStepTest, DiagramsAndMethodsNotServedRunOnTheTablesWithTheInterpretedBits) {
    struct Case {
        const char* what;
        bool reset;
        int method;
    };
    const Case cases[] = {
        {"reset integrator under RK4", true, kMethodRK4},
        {"reset integrator under Euler", true, kMethodEuler},
        {"adaptive RK5", false, kMethodAdaptiveRK5},
        {"Bulirsch-Stoer", false, kMethodBulirschStoer},
    };
    for (const Case& c : cases) {
        resetModelForTests();
        buildLorenz(false);
        if (c.reset) {
            // A reset integrator on x's sum, reset while the sinusoid is above 0.9.
            Node* r = make("resetIntegrator");
            Node* wave = make("sinusoid");
            Node* high = make(">");
            Node* level = make("const");
            setParam(level, 0, 0.9);
            wire(wave, high, 1);
            wire(level, high, 2);
            wire(states_[0], r, 1);
            wire(high, r, 2);
            wire(wave, r, 3);
            states_.push_back(r);
            show(r);
        }
        setRange(0, 3, 1e-2, c.method);
        const Record interpreted = run(false);
        const CompiledRunCounters before = compiledRunCounters();
        const Record compiled = run(true);
        EXPECT_EQ(compiledRunCounters().wholeSteps, before.wholeSteps) << c.what;
        EXPECT_EQ(compiledRunCounters().lowerSteps, before.lowerSteps) << c.what;
        EXPECT_EQ(compiledRunCounters().fallbacks, 0) << c.what;
        EXPECT_NE(lists().compiledExecution.native.fn, nullptr) << c.what;
        expectSameBits(compiled, interpreted, c.what);
    }
}

// A state that diverges is reported at the step the interpreted run
// reports it, naming the same block.
TEST_F(CompiledStepTest, ADivergingStateIsReportedAsTheInterpretedRunReportsIt) {
    for (const Method& m : kFixedStepMethods) {
        resetModelForTests();
        Node* x = make("integrator");
        setParam(x, 0, 1.0);
        Node* gain = make("gain");
        setParam(gain, 0, 1e200);
        Node* square = make("*");
        wire(x, square, 1);
        wire(x, square, 2);
        wire(square, gain);
        wire(gain, x);
        states_ = {x};
        show(x);
        setRange(0, 1, 1e-2, m.code);
        const Record interpreted = run(false);
        const RunState::NonFinite first = runState().nonFinite;
        const Record compiled = run(true);
        EXPECT_EQ(runState().nonFinite.blockName, first.blockName) << m.name;
        EXPECT_EQ(runState().nonFinite.time, first.time) << m.name;
        EXPECT_FALSE(first.blockName.empty()) << m.name;
        expectSameBits(compiled, interpreted, m.name);
    }
}

// The lowered RK4 step keeps its stage increments in its own store between
// steps and writes them to the integration records only when something
// else may read them. A message between steps (from a host that announces
// it and from one that does not) and a single step (a pause) find the
// records as the interpreted step leaves them.
TEST_F(CompiledStepTest, TheRecordsHoldTheInterpretedStagesAtAMessageAndAtAPause) {
    ReadingHost reading;
    const struct {
        const char* name;
        bool chain;
        bool announcing;
    } cases[] = {{"lorenz, announced", false, true},
                 {"lorenz, not announced", false, false},
                 {"chain, announced", true, true},
                 {"chain, not announced", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetModelForTests();
        if (c.chain)
            buildChain(20);
        else
            buildLorenz(false);
        setRange(0, 2, 1e-2, kMethodRK4);
        reading.states = states_;
        reading.announcing = c.announcing;
        reading.messageAt = 37;
        std::vector<double> seenBy[2];
        std::vector<double> pausedAt[2];
        for (const bool compiled : {false, true}) {
            reading.pumps = 0;
            reading.seen.clear();
            setHost(&reading);
            const long long before = compiledRunCounters().wholeSteps;
            const CompiledRunScope scope(compiled);
            goCommand();
            seenBy[compiled] = reading.seen;
            // Two single steps from the start: each is a pause.
            reading.messageAt = -1;
            stepCommand();
            stepCommand();
            for (Node* s : states_) {
                const IntegrationRecord& r = *integrationRecord(s);
                for (double v : {r.startState, r.table[0], r.table[1], r.table[2], r.table[3]})
                    pausedAt[compiled].push_back(v);
            }
            reading.messageAt = 37;
            setHost(&testHost());
            if (compiled) {
                EXPECT_EQ(compiledRunCounters().wholeSteps - before, 203);
            }
        }
        ASSERT_EQ(seenBy[0].size(), states_.size() * 7);
        ASSERT_EQ(seenBy[1].size(), seenBy[0].size());
        for (std::size_t i = 0; i < seenBy[0].size(); ++i)
            EXPECT_TRUE(sameBits(seenBy[1][i], seenBy[0][i])) << "value " << i << ": " << seenBy[1][i] << " vs "
                                                              << seenBy[0][i];
        ASSERT_EQ(pausedAt[1].size(), pausedAt[0].size());
        for (std::size_t i = 0; i < pausedAt[0].size(); ++i)
            EXPECT_TRUE(sameBits(pausedAt[1][i], pausedAt[0][i])) << "paused value " << i;
        EXPECT_NE(pausedAt[0][1], 0.0) << "the first stage increment moved";
    }
}

// The lowered step holds its states, start states, derivatives and the
// outputs with a C form in its own store between steps, and writes them to
// the blocks only when something else may read or set them. A message
// reading every block (from a host that announces it and from one that
// does not), a single step (a pause) and the end of the run find the blocks
// as the interpreted step leaves them; a state set through the blocks at a
// message is taken up by the next step.
class SettingHost : public ScriptedHost {
public:
    int readAt = -1;
    int setAt = -1;
    bool announcing = true;
    std::vector<Node*> states;
    std::vector<double> seen;

    bool announcesMessages() const override { return announcing; }
    bool pumpOneMessage() override {
        const int pump = pumps++;
        if (pump != readAt && pump != setAt) return false;
        if (announcing) noteMessageHandling();
        if (pump == readAt) read(seen);
        if (pump == setAt) {
            // As a state set does: the output and the record's start state.
            states[0]->out.v.d = 0.25;
            integrationRecord(states[0])->startState = 0.25;
        }
        return false;
    }
    // Every block's output, and every state block's derivative and record.
    void read(std::vector<double>& into) const {
        const List& list = executionLists().executionList;
        for (int i = 0; i < list.curSize; ++i) into.push_back(static_cast<const Node*>(list.items[i])->out.v.d);
        for (Node* s : states) {
            const IntegrationRecord& r = *integrationRecord(s);
            for (double v : {s->aux.v.d, r.startState, r.table[0], r.table[1], r.table[2], r.table[3]})
                into.push_back(v);
        }
    }
};

TEST_F(CompiledStepTest, TheBlocksHoldTheInterpretedValuesAtAMessageAPauseAndTheEnd) {
    SettingHost host;
    for (const bool chain : {false, true})
        for (const bool announcing : {true, false})
            for (const Method& m : kFixedStepMethods) {
                const std::string what = std::string(chain ? "chain" : "lorenz") +
                                         (announcing ? ", announced, " : ", not announced, ") + m.name;
                SCOPED_TRACE(what);
                std::vector<double> seen[2];
                std::vector<double> displayed[2];
                long long wholeSteps = 0;
                for (const bool compiled : {false, true}) {
                    resetModelForTests();
                    if (chain)
                        buildChain(20);
                    else
                        buildLorenz(false);
                    setRange(0, 2, 1e-2, m.code);
                    host.states = states_;
                    host.announcing = announcing;
                    host.readAt = 37;
                    host.setAt = 53;
                    host.pumps = 0;
                    host.seen.clear();
                    record_ = {};
                    setHost(&host);
                    const long long before = compiledRunCounters().wholeSteps;
                    {
                        const CompiledRunScope scope(compiled);
                        goCommand();
                        host.read(host.seen);   // the end of the run
                        host.readAt = host.setAt = -1;
                        for (int pause = 0; pause < 2; ++pause) {
                            stepCommand();
                            host.read(host.seen);
                        }
                    }
                    setHost(&testHost());
                    if (compiled) wholeSteps = compiledRunCounters().wholeSteps - before;
                    seen[compiled] = host.seen;
                    displayed[compiled] = record_.displayed;
                }
                // Euler on lorenz stays on the step tables.
                if (chain || m.code != kMethodEuler) {
                    EXPECT_EQ(wholeSteps, 203);
                }
                ASSERT_EQ(seen[1].size(), seen[0].size());
                for (std::size_t i = 0; i < seen[0].size(); ++i)
                    EXPECT_TRUE(sameBits(seen[1][i], seen[0][i]))
                        << "value " << i << ": " << seen[1][i] << " vs " << seen[0][i];
                ASSERT_EQ(displayed[1].size(), displayed[0].size());
                for (std::size_t i = 0; i < displayed[0].size(); ++i)
                    ASSERT_TRUE(sameBits(displayed[1][i], displayed[0][i]))
                        << "display value " << i << ": " << displayed[1][i] << " vs " << displayed[0][i];
            }
}

}  // namespace
}  // namespace dvx::test
