// The compiled step table: the step forms of product and gain give the
// catalogue routines' bits (integer sources, unconnected inputs, awkward
// values), and the state table follows its list - a list filled by hand
// after the ordering is integrated from the list itself.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/evaluate.h"
#include "engine/integration.h"
#include "blocks/plot_record.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

class StepTableTest : public EngineTest {
protected:
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // A const source for each value; NaN in `values` leaves that input
    // unconnected; input `integerPort` (1-based, 0 none) is fed a 16-bit
    // integer of value 1 instead of its value.
    static Node* feed(const char* type, const std::vector<double>& values, int integerPort, double param) {
        Node* b = make(type, static_cast<int>(values.size()));
        if (param == param) setParam(b, 0, param);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::isnan(values[i]) || static_cast<int>(i) + 1 == integerPort) continue;
            Node* c = make("const");
            setParam(c, 0, values[i]);
            wire(c, b, static_cast<int>(i) + 1);
        }
        if (integerPort > 0) {
            Node* logic = make("not");   // unconnected: 1, as a 16-bit integer
            logic->out.type = kSigInteger;
            wire(logic, b, integerPort);
        }
        wire(b, make("plot"));
        return b;
    }
};

TEST_F(StepTableTest, StepFormsGiveTheCatalogueRoutinesBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* type;
        std::vector<double> values;   // NaN: unconnected
        int integerPort;
        double param;                 // NaN: default
    };
    const Case cases[] = {
        {"*", {3, -0.5}, 0, nan},
        {"*", {-0.0, 7}, 0, nan},
        {"*", {1e308, 10}, 0, nan},
        {"*", {nan, 4}, 0, nan},        // one unconnected: the other alone
        {"*", {2.5, 0}, 2, nan},        // an integer source
        {"*", {inf, 0}, 0, nan},
        {"gain", {1.25}, 0, -3.0},
        {"gain", {nan}, 0, -3.0},       // unconnected: 0 x gain = -0
        {"gain", {0}, 1, 0.1},
        {"gain", {-0.0}, 0, 2.0},
    };
    for (const Case& c : cases) {
        resetModelForTests();
        Node* b = feed(c.type, c.values, c.integerPort, c.param);
        ASSERT_EQ(orderAtRecoveryPoint(false), 0);
        for (const CompiledBlock& e : lists().compiledExecution.entries)
            if (e.block != b) e.evaluate(e.block);   // sources (the logic block) first
        b->blockType->evaluate(b);
        const double byRoutine = b->out.v.d;
        b->out.v.d = 12345.0;
        evaluateAll();
        EXPECT_TRUE(sameBits(b->out.v.d, byRoutine)) << c.type << ": " << b->out.v.d << " vs " << byRoutine;
        bool compiled = false;
        for (const CompiledBlock& e : lists().compiledExecution.entries)
            if (e.block == b) compiled = e.run != nullptr;
        EXPECT_TRUE(compiled) << c.type << " was not given its step form";
    }
}

// The two-input sum on double sources folds its signs into add and
// subtract: the routine's running sum from +0 bit for bit, signed zeros,
// infinities and NaN included, for every pair of signs.
TEST_F(StepTableTest, TwoInputSumFormsGiveTheRoutinesBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double pairs[][2] = {{0.0, -0.0}, {-0.0, 0.0}, {-0.0, -0.0}, {0.0, 0.0}, {1e308, -1e308},
                               {0.1, 0.2},  {inf, inf},  {-inf, 3},   {nan, 1},   {2, -nan}};
    for (const char* signs : {"++", "+-", "-+", "--"}) {
        for (const auto& p : pairs) {
            resetModelForTests();
            Node* sum = make("summingJunction");
            for (int i = 0; i < 2; ++i) {
                Node* c = make("const");
                setParam(c, 0, p[i]);
                wire(c, sum, i + 1);
                inputWart(sum, i + 1)->label = signs[i];
            }
            wire(sum, make("plot"));
            ASSERT_EQ(orderAtRecoveryPoint(false), 0);
            for (const CompiledBlock& e : lists().compiledExecution.entries)
                if (e.block != sum) e.evaluate(e.block);
            sum->blockType->evaluate(sum);
            const double byRoutine = sum->out.v.d;
            sum->out.v.d = 12345.0;
            evaluateAll();
            EXPECT_TRUE(sameBits(sum->out.v.d, byRoutine))
                << signs << " on " << p[0] << ", " << p[1] << ": " << sum->out.v.d << " vs " << byRoutine;
        }
    }
}

TEST_F(StepTableTest, AStateListFilledByHandIsIntegratedFromTheList) {
    Node* rate = make("const");
    setParam(rate, 0, 2.0);
    Node* x = make("integrator");
    wire(rate, x);
    wire(x, make("plot"));
    Node* extra = make("integrator");   // reaches no output: in no list
    wire(rate, extra);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    ASSERT_EQ(lists().compiledStates.entries.size(), 1u);
    _ADDLISTMEMBER(&lists().stateBlocks, extra);
    runStartBlock(x);
    runStartBlock(extra);
    simSettings().stepSize = 0.5;
    readDerivatives();
    eulerStep();
    EXPECT_EQ(x->out.v.d, 1.0);
    EXPECT_EQ(extra->out.v.d, 1.0);
    EXPECT_EQ(extra->aux.v.d, 2.0);
}

// The plot's form counts the skip down itself and records through the
// routine: over a run of a ramp with one sample every tenth step, the
// samples are the ramp at every tenth step time, from the first step on,
// and a second run records the same again.
TEST_F(StepTableTest, PlotFormRecordsEverySkipPlusFirstStep) {
    simSettings().startTime = 0;
    simSettings().endTime = 10;
    simSettings().stepSize = 0.01;
    Node* ramp = make("ramp");
    Node* plot = make("plot");
    plotRecord(plot)->maxPoints = 100;   // skip 9: every tenth of 1001 steps
    wire(ramp, plot);
    for (int run = 0; run < 2; ++run) {
        goCommand();
        bool formed = false;
        for (const CompiledBlock& e : lists().compiledOutputRun.entries)
            if (e.block == plot) formed = e.compiled != nullptr && e.run == e.compiled;
        EXPECT_TRUE(formed) << "the plot was not given its step form";
        const PlotRecord* r = plotRecord(plot);
        ASSERT_EQ(r->skip, 9);
        const DList& s = r->traces[0].samples;
        ASSERT_EQ(s.curSize, 101);
        for (int k = 0; k < s.curSize; ++k) ASSERT_NEAR(s.items[k], 0.1 * k, 1e-9) << "sample " << k;
    }
}

}  // namespace
}  // namespace dvx::test
