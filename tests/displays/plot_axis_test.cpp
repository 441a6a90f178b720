// Axis arithmetic: rescaling, ranging, the tick count and the label texts.
// Expected values are worked out by hand from the rules (decades, nice
// multiples, interval counts), not taken from the code.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/plot_axis.h"

namespace dvx {
namespace {

struct RescaleCase {
    double lower, upper;
    bool log;
    double wantLower, wantUpper, wantScale;
};

TEST(RescaleBounds, OrdersRoundsToDecadesAndSetsTheScale) {
    const RescaleCase cases[] = {
        {0, 10, false, 0, 10, 2048},
        {10, 0, false, 0, 10, 2048},             // swapped
        {3, 3, false, 3, 3, 1e15},               // zero span
        {1e-3, 10, true, 1e-3, 10, 5120},        // 4 decades
        {2e-3, 7, true, 1e-3, 10, 5120},         // rounded out to decades
        {0, 100, true, 0, 100, 20480.0 / 2},     // lower <= 0 counts as 2 decades below upper
        {1, 1, true, 1, 1, 1e15},
    };
    for (const RescaleCase& c : cases) {
        Bounds b{c.lower, c.upper, 0};
        rescaleBounds(b, c.log);
        EXPECT_DOUBLE_EQ(b.lower, c.wantLower) << c.lower << ".." << c.upper;
        EXPECT_DOUBLE_EQ(b.upper, c.wantUpper) << c.lower << ".." << c.upper;
        EXPECT_DOUBLE_EQ(b.scale, c.wantScale) << c.lower << ".." << c.upper;
    }
}

TEST(RescaleBounds, ExportedFormMatches) {
    DvxBounds b{1e-3, 10, 0};
    _RESCALEBOUNDS(&b, 1);
    EXPECT_EQ(logDecades(b), 4);
    EXPECT_DOUBLE_EQ(b.scale, 5120);
}

TEST(TickCount, IntervalsForTypicalSpans) {
    struct Case {
        double lo, hi;
        int want;
    } const cases[] = {
        {0, 1, 10}, {0, 10, 10}, {0, 5, 10}, {0, 7, 14}, {0, 3, 12}, {0, 4, 8},
        {0, 2, 10}, {0, 6, 12}, {0, 18, 9}, {-1, 1, 10}, {-10, -5, 10}, {0, 0, 0},
        {0, 100, 10}, {0, 0.25, 25}, {5, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tickCount(c.lo, c.hi), c.want) << c.lo << ".." << c.hi;
}

TEST(TickValues, FiveGivesHalvesAndSevenGivesFourteenHalves) {
    int n = tickCount(0, 5);
    ASSERT_EQ(n, 10);
    EXPECT_DOUBLE_EQ(tickValue(0, 5, 1, n, 0), 0.5);
    n = tickCount(0, 7);
    ASSERT_EQ(n, 14);
    EXPECT_DOUBLE_EQ(tickValue(0, 7, 1, n, 0), 0.5);
    EXPECT_DOUBLE_EQ(tickValue(0, 7, 14, n, 6.5), 7);
}

TEST(TickValues, RoundingResidueNextToALargeLabelIsZero) {
    // -0.1 + 1 * 0.3 / 3 is 1.4e-17 in binary, next to a label of -0.1.
    ASSERT_NE(-0.1 + 1 * (0.2 - -0.1) / 3, 0.0);
    EXPECT_EQ(tickValue(-0.1, 0.2, 1, 3, -0.1), 0.0);
    EXPECT_DOUBLE_EQ(tickValue(-0.1, 0.2, 2, 3, 0.0), 0.1);
}

TEST(FloatToString, DropsBlanksAndTheLeadingZero) {
    struct Case {
        double v;
        const char* want;
    } const cases[] = {
        {0, "0"}, {0.5, ".5"}, {-0.5, "-.5"}, {1, "1"}, {12345678, "1.23457e+07"},
        {0.25, ".25"}, {-12.5, "-12.5"}, {1e-5, "1e-05"}, {10, "10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floatToString(c.v), c.want);
        EXPECT_STREQ(_FLOATTOSTRING(c.v), c.want);
    }
}

TEST(AutoRange, FirstStepTakesTheValueThenGrowsToNiceBounds) {
    Bounds b{};
    EXPECT_TRUE(autoRange(b, 0.3, false, true));
    EXPECT_EQ(b.lower, 0.3);
    EXPECT_EQ(b.upper, 0.3);
    // Not the first step: (0, 0) is an ordinary range.
    Bounds z{};
    EXPECT_TRUE(autoRange(z, 0.95, false, false));
    // upper = 0.95 + 0.95 * 0.1 = 1.045; h = 1.045, exponent 0, span 1.045:
    // r = trunc(log10(2)) = 0, u = 1: upper rounds up to 2, lower stays 0.
    EXPECT_DOUBLE_EQ(z.lower, 0);
    EXPECT_DOUBLE_EQ(z.upper, 2);
    // A value inside changes nothing.
    EXPECT_FALSE(autoRange(z, 1.5, false, false));
    // Below: lower = -1 - (2 + 1) * 0.1 = -1.3; h = 2, span 3.3, r = 0, u = 1.
    EXPECT_TRUE(autoRange(z, -1, false, false));
    EXPECT_DOUBLE_EQ(z.lower, -2);
    EXPECT_DOUBLE_EQ(z.upper, 2);
}

TEST(AutoRange, SmallRangesRoundToTheirOwnDecade) {
    Bounds b{0.1, 0.1, 0};
    // upper = 0.12 + 0.02 * 0.1 = 0.122; h = 0.122: exponent trunc(-0.91 - 1) = -1;
    // span 0.022: r = trunc(log10(2 * 0.122 / 0.022)) = 1; u = 10^(-1 - 1) = 0.01.
    EXPECT_TRUE(autoRange(b, 0.12, false, false));
    EXPECT_NEAR(b.upper, 0.13, 1e-15);
    EXPECT_NEAR(b.lower, 0.10, 1e-15);
}

TEST(AutoRange, LogarithmicGrowsByDecades) {
    Bounds b{1, 10, 0};
    EXPECT_TRUE(autoRange(b, 350, true, false));
    EXPECT_DOUBLE_EQ(b.upper, 1000);
    EXPECT_TRUE(autoRange(b, 0.002, true, false));
    EXPECT_DOUBLE_EQ(b.lower, 0.001);
    EXPECT_FALSE(autoRange(b, 5, true, false));
    // A value <= 0 counts as 1e-15.
    EXPECT_TRUE(autoRange(b, -3, true, false));
    EXPECT_NEAR(std::log10(b.lower), -15, 1e-9);
}

}  // namespace
}  // namespace dvx
