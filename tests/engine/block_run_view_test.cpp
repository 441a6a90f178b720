// The narrow run view: the ordering gives each step-table entry of a
// converted type (arithmetic without a step form, nonlinear, transcendental)
// a view built from the entry's own pointers, and the step calls the type's
// view routine with it; a routine swapped in for a test, a gated block and
// an unconverted type are still called on their block. (Routines received
// the whole mutable block and read their inputs through block -> inSignals
// at every step.)
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/block_run_view.h"
#include "engine/evaluate.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

class BlockRunViewTest : public EngineTest {
protected:
    // `type` fed by a const per value (NaN: that input left unconnected),
    // its first parameter set when `param` is a number, read by a plot.
    static Node* feed(const char* type, const std::vector<double>& values, double param) {
        Node* b = make(type, static_cast<int>(values.size()));
        if (param == param) setParam(b, 0, param);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::isnan(values[i])) continue;
            Node* c = make("const");
            setParam(c, 0, values[i]);
            wire(c, b, static_cast<int>(i) + 1);
        }
        wire(b, make("plot"));
        return b;
    }
    static const CompiledBlock* entryOf(const Node* b) {
        for (const CompiledBlock& e : lists().compiledExecution.entries)
            if (e.block == b) return &e;
        return nullptr;
    }
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(BlockRunViewTest, ConvertedRoutinesRunOnTheViewOfTheirEntry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* type;
        std::vector<double> values;   // NaN: unconnected
        double param;                 // NaN: the default
        double expected;              // worked out by hand
    };
    const Case cases[] = {
        {"deadband", {0.5}, 0.2, 0.4},          // |0.5| - 0.2 / 2
        {"deadband", {-0.05}, 0.2, 0.0},        // inside the band
        {"limit", {150}, nan, 100.0},           // the upper bound
        {"relay", {-3}, 1.0, -1.0},
        {"int", {-2.75}, nan, -2.0},            // toward zero
        {"max", {1, nan, -4}, nan, 1.0},        // an unconnected input is skipped
        {"min", {1, 7, -4}, nan, -4.0},
        {"quantize", {0.37}, 0.1, 0.30000000000000004},   // 0.1 x 3
        {"1/X", {4}, nan, 0.25},
        {"-X", {2.5}, nan, -2.5},
        {"sign", {-0.0}, nan, 0.0},
        {"/", {3, 4}, nan, 0.75},
        {"pow", {3}, 2.0, 9.0},
        {"sqrt", {6.25}, nan, 2.5},
        {"atan2", {1, 1}, nan, std::atan(1.0)},
        {"exp", {0}, nan, 1.0},
    };
    for (const Case& c : cases) {
        resetModelForTests();
        Node* b = feed(c.type, c.values, c.param);
        ASSERT_EQ(orderAtRecoveryPoint(false), 0) << c.type;
        const CompiledBlock* e = entryOf(b);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->run, &viewStep) << c.type;
        ASSERT_NE(e->data, nullptr) << c.type;
        const BlockRunView& v = static_cast<const CompiledView*>(e->data)->view;
        EXPECT_EQ(v.in, e->in) << c.type;
        EXPECT_EQ(v.inCount, e->inCount) << c.type;
        EXPECT_EQ(v.out, &b->out) << c.type;
        EXPECT_EQ(v.params, b->params) << c.type;
        EXPECT_EQ(v.block, b) << c.type;
        b->out.v.d = 12345.0;
        evaluateAll();
        EXPECT_TRUE(sameBits(b->out.v.d, c.expected)) << c.type << ": " << b->out.v.d << " vs " << c.expected;
        // The block's own routine (the view of the block) gives the same.
        b->out.v.d = 12345.0;
        b->blockType->evaluate(b);
        EXPECT_TRUE(sameBits(b->out.v.d, c.expected)) << c.type << " by its routine";
    }
}

TEST_F(BlockRunViewTest, ASwappedRoutineAGatedBlockAndAnUnconvertedTypeAreCalledOnTheirBlock) {
    // A routine swapped in for the test is what runs, not the type's view.
    int probed = 0;
    probe("relay", [&](Node*) { ++probed; });
    Node* relay = feed("relay", {5}, nan(""));
    // A gated deadband: its gate, and the routine through the block's view.
    Node* gated = feed("deadband", {0.5}, 0.2);
    Wart* control = addControlConnector(gated);
    ASSERT_NE(control, nullptr);
    Node* on = make("const");
    setParam(on, 0, 1.0);
    ASSERT_EQ(connectWarts(outputWart(on, 1), control), 1);
    // The merge is not converted: called with its block.
    Node* merge = feed("merge", {1, 2, 3}, nan(""));
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);

    ASSERT_NE(entryOf(relay), nullptr);
    EXPECT_EQ(entryOf(relay)->run, &callRoutine);
    ASSERT_NE(entryOf(gated), nullptr);
    EXPECT_EQ(entryOf(gated)->run, &gatedStep);
    ASSERT_NE(entryOf(merge), nullptr);
    EXPECT_EQ(entryOf(merge)->run, &callRoutine);
    EXPECT_TRUE(lists().compiledViews.empty());

    evaluateAll();
    EXPECT_EQ(probed, 1);
    EXPECT_EQ(gated->out.v.d, 0.4);   // |0.5| - 0.2 / 2
    EXPECT_EQ(merge->out.v.d, 2.0);   // the first input is on: the second
}

}  // namespace
}  // namespace dvx::test
