// What the memoryless blocks compute: one table of cases over every
// arithmetic, boolean, comparison, nonlinear and transcendental type,
// including the edge cases that catch the usual slips (an unconnected input
// taken as 0 in a product, logic values rounded instead of truncated, the
// quantize nudge, inclusive relay bounds).
#include <cfloat>
#include <cmath>
#include <limits>

#include "block_fixture.h"
#include "engine/read_input.h"

namespace dvx::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Case {
    const char* type;
    std::vector<In> inputs;
    std::vector<double> params;   // working values, in catalogue order
    double expected;
    int connectors = -1;          // input connectors; -1 = the catalogue's
};

In d(double v) { return In::d(v); }
In i(int v) { return In::i(v); }
In off() { return In::off(); }

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // Arithmetic
        {"1/X", {d(4)}, {}, 0.25},
        {"-X", {d(2.5)}, {}, -2.5},
        {"-X", {off()}, {}, 0.0},
        {"*", {d(3), d(4)}, {}, 12},
        {"*", {d(3), off()}, {}, 3},               // unconnected input skipped
        {"*", {off(), off()}, {}, 1},              // nothing connected
        {"*", {d(2), i(-3), d(0.5)}, {}, -3, 3},
        {"/", {d(6), d(4)}, {}, 1.5},
        {"abs", {d(-7.25)}, {}, 7.25},
        {"gain", {d(2)}, {2.5}, 5},
        {"gain", {i(4)}, {-1}, -4},
        {"pow", {d(3)}, {2}, 9},                   // exponent from the parameter
        {"pow", {d(2), d(10)}, {2}, 1024, 2},      // exponent from input 2
        {"pow", {d(0), d(0)}, {}, 1, 2},           // 0 to the power 0
        {"pow", {d(0)}, {0}, 1},
        {"pow", {d(4)}, {0.5}, 2},
        {"sign", {d(0)}, {}, 0},                   // 0, whatever the description says
        {"sign", {d(-1e-300)}, {}, -1},
        {"sign", {d(5)}, {}, 1},
        {"summingJunction", {d(1.5), d(2)}, {}, 3.5},
        {"summingJunction", {off(), d(2)}, {}, 2},
        {"summingJunction", {off(), off()}, {}, 0},
        // Comparisons: doubles as read, integers converted
        {">", {d(2), d(1)}, {}, 1},
        {">", {d(1), d(1)}, {}, 0},
        {"<", {d(-1), i(0)}, {}, 1},
        {">=", {d(1), d(1)}, {}, 1},
        {"<=", {d(1.0000001), d(1)}, {}, 0},
        {"==", {i(1), d(1.0)}, {}, 1},
        {"==", {off(), d(0)}, {}, 1},              // unconnected reads 0
        {"!=", {d(0.5), d(0)}, {}, 1},
        // Boolean: logic values truncate to 32 bits, keep the low 16
        {"not", {d(0.7)}, {}, 1},                  // 0.7 truncates to 0
        {"not", {d(65536.0)}, {}, 1},              // low 16 bits are 0
        {"not", {d(-1.5)}, {}, 0},
        {"not", {i(0)}, {}, 1},
        {"not", {off()}, {}, 1},
        {"and", {d(5), off()}, {}, 5},             // second unconnected: passes input 1
        {"and", {off(), d(7)}, {}, 0},             // first unconnected gives 0
        {"and", {d(6), d(3)}, {}, 2},
        {"and", {d(7), off(), d(12)}, {}, 4, 3},
        {"or", {d(1), off(), d(4)}, {}, 5, 3},
        {"or", {d(-1.5), d(0)}, {}, -1},           // -1.5 gives -1
        {"or", {off(), off()}, {}, 0},
        {"xor", {d(3), d(5)}, {}, 6},
        {"xor", {d(3), d(5), d(1)}, {}, 6, 3},     // further inputs ignored
        {"xor", {d(65537), i(1)}, {}, 0},
        // Nonlinear
        {"deadband", {d(0.05)}, {0.2}, 0},
        {"deadband", {d(0.3)}, {0.2}, 0.2},
        {"deadband", {d(-0.3)}, {0.2}, -0.2},
        {"deadband", {d(0.1)}, {0.2}, 0},          // at the edge: m = 0, sign kept
        {"int", {d(-2.7)}, {}, -2},
        {"int", {d(2.99)}, {}, 2},
        {"int", {d(3e10)}, {}, -2147483648.0},     // outside 32 bits
        {"limit", {d(5)}, {-100, 100}, 5},
        {"limit", {d(1000)}, {-100, 100}, 100},
        {"limit", {d(-1000)}, {-100, 100}, -100},
        {"max", {off(), off()}, {}, -DBL_MAX},
        {"max", {d(3), off(), d(-7)}, {}, 3, 3},
        {"max", {d(-3), d(-7)}, {}, -3},
        {"min", {off(), off()}, {}, DBL_MAX},
        {"min", {d(3), off(), d(-7)}, {}, -7, 3},
        {"merge", {d(-0.5), d(10), d(20)}, {}, 20}, // -0.5 truncates to 0
        {"merge", {d(-1), d(10), d(20)}, {}, 10},
        {"merge", {i(1), d(10), off()}, {}, 10},
        {"merge", {off(), d(10), off()}, {}, 0},
        {"quantize", {d(0.1)}, {0.05}, 0.1},       // on a multiple: stays
        {"quantize", {d(0.149)}, {0.05}, 0.1},
        {"quantize", {d(-0.01)}, {0.05}, -0.05},   // toward minus infinity
        {"quantize", {d(1e-20)}, {0.05}, 0},
        {"quantize", {d(0.3)}, {0.1}, 0.30000000000000004},
        {"quantize", {d(7)}, {-2}, 8},             // negative resolution rounds up
        {"relay", {d(0)}, {0}, 0},
        {"relay", {d(1e-300)}, {0}, 1},
        {"relay", {d(-1e-300)}, {0}, -1},
        {"relay", {d(0.5)}, {1}, 0},               // bounds inclusive
        {"relay", {d(-0.5)}, {1}, 0},
        {"relay", {d(0.6)}, {1}, 1},
        // Transcendental
        {"acos", {d(1)}, {}, 0},
        {"asin", {d(1)}, {}, kPi / 2},
        {"atan2", {d(0), d(0)}, {}, 0},
        {"atan2", {d(1), d(0)}, {}, kPi / 2},
        {"atan2", {d(0), d(-1)}, {}, kPi},
        {"atan2", {d(-1), d(-1)}, {}, -3 * kPi / 4},
        {"bessel", {d(0)}, {0}, 1},
        {"bessel", {d(1)}, {1.9}, 0.44005058574493355},   // order truncated to 1
        {"bessel", {d(2.5)}, {2}, 0.44605905843961724},
        {"cos", {d(0)}, {}, 1},
        {"cos", {d(2147130000.0)}, {}, std::cos(2147130000.0)},   // at the limit
        {"sin", {d(kPi / 6)}, {}, 0.5},
        {"cosh", {d(1)}, {}, std::cosh(1.0)},
        {"sinh", {d(-1)}, {}, std::sinh(-1.0)},
        {"tanh", {d(0.5)}, {}, std::tanh(0.5)},
        {"tan", {d(0.5)}, {}, std::tan(0.5)},
        {"exp", {d(1)}, {}, std::exp(1.0)},
        {"ln", {d(std::exp(2.0))}, {}, 2},
        {"log10", {d(1000)}, {}, 3},
        {"sqrt", {d(2.25)}, {}, 1.5},
        {"sqrt", {d(0)}, {}, 0},
    };
    return table;
}

class ElementwiseTest : public BlockTest {};

TEST_F(ElementwiseTest, EveryCaseOfTheTable) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(c.type) + " case " +
                     std::to_string(&c - cases().data()));
        Node* b = make(c.type, c.connectors);
        ASSERT_NE(b, nullptr);
        for (std::size_t k = 0; k < c.params.size(); ++k) b->params[k] = c.params[k];
        feed(b, c.inputs);
        eval(b);
        if (b->sigType == kSigInteger)
            EXPECT_EQ(logicOut(b), static_cast<int>(c.expected));
        else
            EXPECT_DOUBLE_EQ(out(b), c.expected);
        EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
        EXPECT_FALSE(hasErrorMark(b));
    }
}

TEST_F(ElementwiseTest, LogicBlocksWriteIntegerOutputs) {
    for (const char* name : {"not", "and", "or", "xor", ">", "<", ">=", "<=", "==", "!="}) {
        Node* b = make(name);
        EXPECT_EQ(b->sigType, kSigInteger) << name;
        EXPECT_EQ(b->out.type, kSigInteger) << name;
    }
}

TEST_F(ElementwiseTest, SummingJunctionSubtractsInputsLabelledMinus) {
    Node* b = make("summingJunction", 3);
    inputWart(b, 2)->label = '-';
    feed(b, {In::d(10), In::d(3), In::i(2)});
    eval(b);
    EXPECT_DOUBLE_EQ(out(b), 9.0);
    inputWart(b, 1)->label = '-';
    eval(b);
    EXPECT_DOUBLE_EQ(out(b), -11.0);
}

TEST_F(ElementwiseTest, PowTakesTheExponentFromTheParameterWithOneConnector) {
    Node* b = make("pow");   // one connector: input 2 is not read even if resolved
    b->params[0] = 3;
    feed(b, {2.0, 10.0});
    eval(b);
    EXPECT_DOUBLE_EQ(out(b), 8.0);
}

TEST_F(ElementwiseTest, LogicValueRule) {
    struct L { In in; int expected; };
    const L table[] = {
        {In::d(65536.0), 0}, {In::d(-1.5), -1}, {In::d(0.999), 0}, {In::d(32768.0), -32768},
        {In::d(65537.9), 1}, {In::d(-65535.0), 1}, {In::d(1e300), 0},
        {In::d(std::numeric_limits<double>::quiet_NaN()), 0}, {In::i(-5), -5}, {In::off(), 0},
    };
    Node* b = make("not");
    for (const L& l : table) {
        feed(b, std::vector<In>{l.in});
        EXPECT_EQ(logicValue(b, 1), l.expected) << l.in.value;
    }
    EXPECT_EQ(logicValue(b, 2), 0);   // beyond the resolved inputs
}

TEST_F(ElementwiseTest, ReadInputConvertsIntegersAndReadsUnconnectedAsZero) {
    Node* b = make("*", 3);
    feed(b, {In::i(-7), In::off(), In::d(2.5)});
    EXPECT_DOUBLE_EQ(readInput(b, 1), -7.0);
    EXPECT_DOUBLE_EQ(readInput(b, 2), 0.0);
    EXPECT_DOUBLE_EQ(readInput(b, 3), 2.5);
    EXPECT_DOUBLE_EQ(readInput(b, 4), 0.0);
    EXPECT_DOUBLE_EQ(readInput(b, 0), 0.0);
}

TEST_F(ElementwiseTest, VariableCopiesItsInputIntoTheSharedRecord) {
    Node* v = make("variable");
    setBlockName(v, "x");
    ASSERT_TRUE(v->flags2 & kNodeHasSignalRecord);
    SigElem& value = v->out.v.record->elems[0];

    feed(v, {65537.5});
    value.type = kSigDouble;
    eval(v);
    EXPECT_DOUBLE_EQ(value.v.d, 65537.5);

    value.type = kSigInteger;   // fed by an integer output at run start
    eval(v);
    EXPECT_EQ(value.v.i, 1);

    // A variable that only reads the name leaves the writer's value alone.
    value.type = kSigDouble;
    value.v.d = 4.0;
    feed(v, std::vector<In>{In::off()});
    eval(v);
    EXPECT_DOUBLE_EQ(value.v.d, 4.0);
}

}  // namespace
}  // namespace dvx::test
