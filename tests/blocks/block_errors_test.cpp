// The block error report and the math error report: messages, the error
// mark on the block and its compounds, the output left at its last good
// value, once per marking for block errors and every time for math errors,
// the library's substituted result, and Abort unwinding the run.
#include <cmath>
#include <limits>
#include <string>

#include "block_fixture.h"
#include "blocks/math_errors.h"
#include "engine/read_input.h"
#include "model/util/recovery.h"

namespace dvx::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Written to an output before evaluation. None of the cases below would compute it, so finding it
// afterwards means the block left its output alone.
constexpr double kSentinel = 42.0;

class BlockErrorTest : public BlockTest {};

struct ErrorCase {
    const char* type;
    std::vector<In> inputs;
    const char* message;
    // A value of -1 makes the block with the catalogue's input count.
    int connectors = -1;
};

// An unconnected input behaves like a 0 here, so both division blocks report it just as they do a
// connected zero. The acos row lies barely outside the valid range of -1 to 1, which shows that
// the limit is applied without tolerance.
TEST_F(BlockErrorTest, BlockErrorsShowTheirMessageAndKeepTheOutput) {
    const ErrorCase table[] = {
        {"1/X", {In::d(0)}, "Divide by zero"},
        {"1/X", {In::off()}, "Divide by zero"},
        {"/", {In::d(1), In::d(0)}, "Divide by zero"},
        {"/", {In::d(1), In::off()}, "Divide by zero"},
        {"acos", {In::d(1.0000001)}, "Domain error in arc cos"},
        {"asin", {In::d(-2)}, "Domain error in arc sin"},
        {"ln", {In::d(-1e-300)}, "Domain error in natural log"},
        {"log10", {In::d(-1)}, "Domain error in log10"},
        {"sqrt", {In::d(-4)}, "Negative arg to sqrt"},
        {"sin", {In::d(2147130001.0)}, "Domain error in sin"},
        {"cos", {In::d(-3e9)}, "Domain error in cos"},
        {"cos", {In::d(kInf)}, "Domain error in cos"},
    };
    for (const ErrorCase& c : table) {
        SCOPED_TRACE(c.type);
        hostLog().clear();
        // Each row needs a new block, because one that already carries the error mark would not
        // report again.
        Node* b = make(c.type, c.connectors);
        feed(b, c.inputs);
        b->out.v.d = kSentinel;
        eval(b);
        // This must stop the test on failure, since the next lines index the first message.
        ASSERT_EQ(hostLog().messages.size(), 1u);
        EXPECT_EQ(hostLog().messages[0].text, c.message);
        EXPECT_EQ(hostLog().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
        EXPECT_TRUE(hasErrorMark(b));
        EXPECT_DOUBLE_EQ(out(b), kSentinel);
    }
    // Checked once after the loop: the flag belongs to the run state, not to a single block.
    EXPECT_TRUE(runState().blockErrorReported);
}

// Regressions: quantize with a resolution of 0 gave NaN without a word,
// and bessel with an order of 1e9 spent seconds in each evaluation. A
// resolution that is not a finite non-zero number is a block error; an
// order beyond 10000 gives 0 where J_n has underflowed (|x| < |n| / 2) and
// is a block error elsewhere.
TEST_F(BlockErrorTest, ParametersABlockCannotComputeWithAreBlockErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct ParamCase { const char* type; double param, x; const char* message; double expected; };
    // For order 1e9 the limit is |x| = 5e8: x = 2e9 lies above it and is an error, x = 1 lies
    // below and gives 0. For order -20000 the limit is 10000, so x = -15000 is an error too, by
    // magnitude. Order 10000 itself is not beyond the bound and still goes to the library.
    const ParamCase table[] = {
        {"quantize", 0.0, 0.3, "Quantize resolution must be a finite number other than 0", kSentinel},
        {"quantize", kInf, 0.3, "Quantize resolution must be a finite number other than 0", kSentinel},
        {"quantize", nan, 0.3, "Quantize resolution must be a finite number other than 0", kSentinel},
        {"bessel", 1e9, 2e9, "Bessel order 1000000000 too large for the argument 2e+09", kSentinel},
        {"bessel", -20000, -15000, "Bessel order -20000 too large for the argument -15000", kSentinel},
        {"bessel", 1e9, 1.0, nullptr, 0.0},
        {"bessel", -20001, 3.0, nullptr, 0.0},
        {"bessel", 5, 1.0, nullptr, 2.4975773021123443e-04},   // J_5(1), from tables
        {"bessel", 10000, 1.0, nullptr, 0.0},                  // underflows in the library too
    };
    for (const ParamCase& c : table) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.param));
        hostLog().clear();
        Node* b = make(c.type);
        // The first parameter is the resolution for quantize and the order for bessel.
        b->params[0] = c.param;
        feed(b, {In::d(c.x)});
        b->out.v.d = kSentinel;
        eval(b);
        if (c.message) {
            ASSERT_EQ(hostLog().messages.size(), 1u);
            EXPECT_EQ(hostLog().messages[0].text, c.message);
            EXPECT_TRUE(hasErrorMark(b));
        } else {
            EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
        }
        // The tolerance is absolute. Near 42 it is finer than the spacing of doubles, so the
        // sentinel must be untouched; for J_5(1) it leaves room for only a few rounding steps in
        // the last place.
        EXPECT_NEAR(out(b), c.expected, 1e-18);
    }
}

TEST_F(BlockErrorTest, AMarkedBlockReportsOncePerMarking) {
    Node* b = make("1/X");
    feed(b, std::vector<In>{In::off()});
    eval(b);
    // The second evaluation fails in the same way but finds the mark already set, so it adds no
    // message.
    eval(b);
    EXPECT_EQ(hostLog().messages.size(), 1u);
    // The mark itself is what holds back repeated reports, so clearing this flag is enough to make
    // the block report again. The log is not cleared, hence the total of 2 below.
    b->flags &= ~kNodeHighlighted;   // the user clears the mark
    eval(b);
    EXPECT_EQ(hostLog().messages.size(), 2u);
}

TEST_F(BlockErrorTest, TheMarkReachesEveryEnclosingCompoundButNotTheRoot) {
    Node* outer = createBlock(&compoundBlockType(), 0, 0, 0, 0);
    setCurrentLevel(outer);
    Node* inner = createBlock(&compoundBlockType(), 0, 0, 0, 0);
    setCurrentLevel(inner);
    Node* b = make("sqrt");
    // Leaves both compounds before evaluating, so the marks have to follow the parent links of the
    // block rather than the level being viewed.
    setCurrentLevel(nullptr);
    ASSERT_EQ(b->parent, inner);
    feed(b, {-1.0});
    eval(b);
    EXPECT_TRUE(hasErrorMark(b));
    EXPECT_TRUE(hasErrorMark(inner));
    EXPECT_TRUE(hasErrorMark(outer));
    // The walk up the parents has to stop below the root, which is no block the user could see
    // marked.
    EXPECT_FALSE(hasErrorMark(rootCompound()));
}

TEST_F(BlockErrorTest, AbortUnwindsToTheRecoveryPoint) {
    Node* b = make("/");
    feed(b, {1.0, 0.0});
    // The answer must be waiting before the evaluation, because the error message asks for it from
    // inside eval().
    hostLog().answer(DVX_IDABORT);
    bool returned = false;
    // Abort leaves the lambda in the middle of eval(), so the line after it never runs and the
    // recovery point returns a non-zero code.
    const int code = runAtRecoveryPoint([&] {
        eval(b);
        returned = true;
    });
    EXPECT_NE(code, 0);
    EXPECT_FALSE(returned);
    // The mark is set before the message is answered; otherwise the unwinding would skip it.
    EXPECT_TRUE(hasErrorMark(b));
}

TEST_F(BlockErrorTest, RetryAndIgnoreLetTheRunGoOn) {
    for (int answer : {DVX_IDRETRY, DVX_IDIGNORE}) {
        // A new block for each answer: the first one is marked after its report and would stay
        // silent, leaving the second answer unused.
        Node* b = make("/");
        feed(b, {1.0, 0.0});
        hostLog().answer(answer);
        bool returned = false;
        // Zero means the lambda ran to its end without being unwound.
        EXPECT_EQ(runAtRecoveryPoint([&] { eval(b); returned = true; }), 0);
        EXPECT_TRUE(returned);
    }
}

struct MathCase {
    const char* type;
    std::vector<In> inputs;
    // Copied over the block's leading parameters; an empty list leaves them as they were made.
    std::vector<double> params;
    const char* message;
    double result;    // the library's substituted result; NaN = expect NaN
    int connectors = -1;
};

TEST_F(BlockErrorTest, MathLibraryErrorsNameTheKindTheFunctionAndTheArgument) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The messages name the C function and its first argument only, so the ln block reports
    // log(0). With one input, pow takes its exponent from the parameter: 0 to the power -1 is
    // infinite. With two, the second input is the exponent: 1.0 / 3 is not an integer, so -8 gives
    // NaN and not -2.
    const MathCase table[] = {
        {"ln", {In::d(0)}, {}, "Singularity error in log(0)", -kInf},   // not a block error
        {"log10", {In::d(0)}, {}, "Singularity error in log10(0)", -kInf},
        {"exp", {In::d(1000)}, {}, "Overflow error in exp(1000)", kInf},
        {"cosh", {In::d(-800)}, {}, "Overflow error in cosh(-800)", kInf},
        {"sinh", {In::d(800)}, {}, "Overflow error in sinh(800)", kInf},
        {"pow", {In::d(-8), In::d(1.0 / 3)}, {}, "Domain error in pow(-8)", nan, 2},
        {"pow", {In::d(0)}, {-1}, "Singularity error in pow(0)", kInf},
        {"pow", {In::d(10), In::d(400)}, {}, "Overflow error in pow(10)", kInf, 2},
        {"tan", {In::d(kInf)}, {}, "Domain error in tan(inf)", nan},
    };
    for (const MathCase& c : table) {
        SCOPED_TRACE(c.message);
        hostLog().clear();
        Node* b = make(c.type, c.connectors);
        for (std::size_t k = 0; k < c.params.size(); ++k) b->params[k] = c.params[k];
        feed(b, c.inputs);
        eval(b);
        ASSERT_EQ(hostLog().messages.size(), 1u);
        EXPECT_EQ(hostLog().messages[0].text, c.message);
        EXPECT_EQ(hostLog().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
        EXPECT_TRUE(hasErrorMark(b));
        // NaN compares unequal even to itself, so it needs its own check.
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(out(b)));
        else
            EXPECT_EQ(out(b), c.result);
    }
}

TEST_F(BlockErrorTest, MathErrorsAreReportedEveryTime) {
    Node* b = make("exp");
    // Just past the largest argument exp can take in a double, about 709.78.
    feed(b, {710.0});
    eval(b);
    eval(b);
    // The mark from the first report does not silence the second, unlike for block errors such as
    // a division by zero.
    EXPECT_EQ(hostLog().messages.size(), 2u);
}

TEST_F(BlockErrorTest, AnOverflowingParabolaIsAMathError) {
    Node* b = make("parabola");
    // This block takes its argument from the clock instead of an input. Squaring 1e200 would give
    // 1e400, far above the double limit of about 1.8e308.
    at(1e200);
    eval(b);
    EXPECT_EQ(hostLog().lastMessage(), "Overflow error in pow(1e+200)");
    EXPECT_EQ(out(b), kInf);
}

TEST_F(BlockErrorTest, FlagsRaisedElsewhereAreNotBlamedOnTheNextCall) {
    volatile double zero = 0.0;
    // The volatile variables keep the compiler from working out the division beforehand, so the
    // flag is really raised at run time. Such flags stay set until cleared, and the exp evaluation
    // below must not report this one as its own.
    volatile double junk = 1.0 / zero;   // raises FE_DIVBYZERO outside any block
    (void)junk;
    Node* b = make("exp");
    feed(b, {1.0});
    eval(b);
    EXPECT_TRUE(hostLog().messages.empty());
    EXPECT_FALSE(hasErrorMark(b));
}

TEST_F(BlockErrorTest, UnderflowAndInexactResultsAreNoErrors) {
    Node* b = make("exp");
    feed(b, {-1000.0});
    eval(b);
    EXPECT_EQ(out(b), 0.0);
    Node* j = make("bessel");
    // J_50(1e-5) is around 3e-330, below the smallest double, so it underflows. The order is far
    // under 10000, so the shortcut for large orders plays no part.
    j->params[0] = 50;
    feed(j, {1e-5});
    eval(j);
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(BlockErrorTest, NonFiniteArgumentsPassedThroughAreNoErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct PassCase { const char* type; double x; };
    // These arguments have well-defined results, such as exp(-inf) = 0 and cosh(-inf) = inf, so
    // nothing overflowed or became invalid on the way. The tangent of infinity has none, which is
    // why it is in the error table instead.
    const PassCase table[] = {{"exp", kInf}, {"exp", -kInf}, {"exp", nan}, {"ln", kInf},
                              {"cosh", -kInf}, {"tanh", nan}};
    for (const PassCase& c : table) {
        Node* b = make(c.type);
        feed(b, {c.x});
        eval(b);
        EXPECT_FALSE(hasErrorMark(b)) << c.type << "(" << c.x << ")";
    }
    // The log is not cleared between rows, so this one check covers them all.
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
}

TEST_F(BlockErrorTest, KindTexts) {
    EXPECT_STREQ(mathErrorKindText(MathErrorKind::domain), "Domain");
    EXPECT_STREQ(mathErrorKindText(MathErrorKind::singularity), "Singularity");
    EXPECT_STREQ(mathErrorKindText(MathErrorKind::overflow), "Overflow");
    EXPECT_STREQ(mathErrorKindText(MathErrorKind::partialPrecisionLoss), "Partial precision loss");
    EXPECT_STREQ(mathErrorKindText(MathErrorKind::other), "Math");
    // Several flags can be raised at once; an invalid operation takes precedence over an overflow.
    EXPECT_EQ(mathErrorKindOfFlags(FE_INVALID | FE_OVERFLOW), MathErrorKind::domain);
    EXPECT_EQ(mathErrorKindOfFlags(FE_DIVBYZERO), MathErrorKind::singularity);
    EXPECT_EQ(mathErrorKindOfFlags(FE_OVERFLOW), MathErrorKind::overflow);
    // Nearly every rounded result raises the inexact flag, so it must not count as an error.
    EXPECT_EQ(mathErrorKindOfFlags(FE_INEXACT), MathErrorKind::none);
}

}  // namespace
}  // namespace dvx::test
