// The summing junction's input signs are taken from its connector labels by
// each ordering (kept in the block's extension record), so the step path
// reads no connector record. These tests pin that the sum stays the one the
// labels give, over awkward values, and that a relabelled input counts from
// the next ordering on.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/evaluate.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

class SummingSignsTest : public EngineTest {
protected:
    // const blocks with `values` into a summing junction of as many inputs,
    // the ones in `minus` labelled '-'; the sum feeds a plot.
    Node* buildSum(const std::vector<double>& values, const std::vector<int>& minus) {
        Node* sum = make("summingJunction", static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            Node* c = make("const");
            setParam(c, 0, values[i]);
            wire(c, sum, static_cast<int>(i) + 1);
        }
        for (int port : minus) inputWart(sum, port)->label = '-';
        wire(sum, make("plot"));
        return sum;
    }
    static double evaluatedSum() {
        order(false);
        evaluateAll();
        return lists().executionList.curSize > 0 ? static_cast<Node*>(lists().executionList.items[0])->out.v.d
                                                 : NAN;
    }
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(SummingSignsTest, OrderedSumEqualsTheLabelledSumBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> values;
        std::vector<int> minus;
        double expected;
    };
    const Case cases[] = {
        {{10, 3, 2}, {2}, 10.0 - 3.0 + 2.0},
        {{0.1, 0.2, 0.3}, {1, 3}, ((0.0 - 0.1) + 0.2) - 0.3},
        {{-0.0, 0.0}, {2}, (0.0 + -0.0) - 0.0},   // +0, never -0
        {{0.0}, {1}, 0.0 - 0.0},
        {{inf, 1}, {2}, inf},
        {{1e308, 1e308}, {}, inf},
        {{1e-320, 3e-321}, {1}, (0.0 - 1e-320) + 3e-321},
    };
    for (const Case& c : cases) {
        resetModelForTests();
        buildSum(c.values, c.minus);
        const double got = evaluatedSum();
        EXPECT_TRUE(sameBits(got, c.expected)) << got << " vs " << c.expected;
    }
}

TEST_F(SummingSignsTest, UnconnectedInputsAreSkipped) {
    Node* sum = make("summingJunction", 3);
    Node* c = make("const");
    setParam(c, 0, 4.0);
    wire(c, sum, 2);
    inputWart(sum, 2)->label = '-';
    inputWart(sum, 3)->label = '-';
    wire(sum, make("plot"));
    EXPECT_EQ(evaluatedSum(), -4.0);
}

TEST_F(SummingSignsTest, ARelabelledInputCountsFromTheNextOrdering) {
    Node* sum = buildSum({5, 2}, {});
    EXPECT_EQ(evaluatedSum(), 7.0);
    inputWart(sum, 2)->label = '-';
    EXPECT_EQ(evaluatedSum(), 3.0);
    // Inputs added after an ordering: the next ordering sizes the signs anew.
    inputWart(sum, 1)->label = '-';
    EXPECT_EQ(evaluatedSum(), -7.0);
}

TEST_F(SummingSignsTest, ARunWithMinusInputsGivesTheSameStateAsBeforeTheSigns) {
    // y' = 1 - y by Euler, h = 0.5, to t = 1: 0 -> 0.5 -> 0.75 -> 0.875.
    Node* one = make("const");
    setParam(one, 0, 1.0);
    Node* sum = make("summingJunction");
    Node* y = make("integrator");
    wire(one, sum, 1);
    wire(y, sum, 2);
    inputWart(sum, 2)->label = '-';
    wire(sum, y);
    wire(y, make("plot"));
    setRange(0, 1, 0.5);
    goCommand();
    EXPECT_EQ(y->out.v.d, 0.875);
}

}  // namespace
}  // namespace dvx::test
