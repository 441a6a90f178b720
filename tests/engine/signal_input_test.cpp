// The engine's own input readers (engine/signal_input.h) against the blocks'
// reading rules: a reset or control input must read a value exactly as a
// logic block reads it.
#include <cmath>
#include <cstdint>

#include "engine/integration.h"
#include "engine/read_input.h"
#include "engine/signal_input.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

SigElem real(double v) {
    SigElem e{};
    e.type = kSigDouble;
    e.v.d = v;
    return e;
}

SigElem integer(std::int16_t v) {
    SigElem e{};
    e.type = kSigInteger;
    e.v.i = v;
    return e;
}

// Regression: signalLogic truncated doubles to 64 bits, so 4294967297.0
// gave 1 in the engine and 0 in the logic blocks.
TEST(SignalLogic, AgreesWithTheBlocksLogicValue) {
    struct Case {
        SigElem e;
        std::int16_t logic;
    };
    const Case cases[] = {
        {real(4294967297.0), 0},   // beyond 32 bits: integer indefinite, low half 0
        {real(65536.0), 0},        {real(65537.0), 1},      {real(-1.5), -1},
        {real(0.7), 0},            {real(32768.0), -32768}, {real(2147483647.0), -1},
        {real(-2147483648.0), 0},  {real(-2147483649.0), 0}, {real(1e300), 0},
        {real(NAN), 0},            {integer(-7), -7},       {integer(12345), 12345},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signalLogic(&c.e), c.logic) << c.e.v.d;
        EXPECT_EQ(signalLogic(&c.e), logicValueOf(&c.e)) << c.e.v.d;
    }
}

class EngineInputTest : public EngineTest {};

// The reset input of a reset integrator is read by the logic rule: a reset
// signal of 4294967297.0 does not reset it (its 32-bit reading has low half
// 0), 65537.0 does.
TEST_F(EngineInputTest, ResetIntegratorReadsItsResetInputAsALogicBlockWould) {
    struct Case {
        double reset;
        bool resets;
    };
    for (const Case c : {Case{4294967297.0, false}, Case{65537.0, true}, Case{65536.0, false}}) {
        resetModelForTests();
        Node* integ = make("resetIntegrator");
        Node* slope = make("const");
        setParam(slope, 0, 1.0);
        Node* reset = make("const");
        setParam(reset, 0, c.reset);
        Node* level = make("const");
        setParam(level, 0, 5.0);
        wire(slope, integ, 1);
        wire(reset, integ, 2);
        wire(level, integ, 3);
        wire(integ, make("plot"));
        setRange(0, 1, 0.1);
        goCommand();
        EXPECT_EQ(inputLogic(integ, 2), c.resets ? 1 : 0) << c.reset;
        if (c.resets)
            EXPECT_DOUBLE_EQ(stateOf(integ), 5.0) << c.reset;
        else
            EXPECT_NEAR(stateOf(integ), 1.1, 1e-9) << c.reset;
    }
}

}  // namespace
}  // namespace dvx::test
