// The segment search: the segment and fraction for values inside, between
// and beyond the breakpoints, from any hint, for increasing and
// decreasing columns.
#include <gtest/gtest.h>

#include <vector>

#include "blocks/find_segment.h"

namespace dvx::test {
namespace {

struct Case {
    std::vector<double> b;
    int hint;
    double v;
    int index;
    double fraction;
};

TEST(FindSegment, SegmentAndFractionFromAnyHint) {
    const std::vector<Case> cases = {
        // increasing 0 1 2 4
        {{0, 1, 2, 4}, 0, 0.5, 0, 0.5},
        {{0, 1, 2, 4}, 0, 3.0, 2, 0.5},       // walks up
        {{0, 1, 2, 4}, 2, 0.25, 0, 0.25},     // walks down
        {{0, 1, 2, 4}, 1, 1.0, 1, 0.0},       // on a breakpoint
        {{0, 1, 2, 4}, 0, 4.0, 2, 1.0},       // the last breakpoint: last segment
        {{0, 1, 2, 4}, 1, -1.0, 0, -1.0},     // below: first segment, extrapolated
        {{0, 1, 2, 4}, 0, 8.0, 2, 3.0},       // above: last segment, extrapolated
        {{0, 1, 2, 4}, 7, 1.5, 1, 0.5},       // hint out of range starts at 0
        {{0, 1, 2, 4}, -3, 1.5, 1, 0.5},
        {{0, 1, 2, 4}, 3, 3.5, 2, 0.75},      // hint = last is outside 0 .. last - 1
        // decreasing 4 2 1 0
        {{4, 2, 1, 0}, 0, 0.5, 2, 0.5},
        {{4, 2, 1, 0}, 2, 3.0, 0, 0.5},
        {{4, 2, 1, 0}, 0, 5.0, 0, -0.5},
        {{4, 2, 1, 0}, 1, -1.0, 2, 2.0},
        // repeated breakpoint: fraction 0 instead of a division by zero
        {{0, 1, 1, 2}, 1, 1.0, 1, 0.0},
    };
    for (const Case& c : cases) {
        const Segment s = findSegment({c.b.data(), 1}, c.hint, static_cast<int>(c.b.size()) - 1, c.v);
        EXPECT_EQ(s.index, c.index) << "v=" << c.v << " hint=" << c.hint << " first=" << c.b[0];
        EXPECT_DOUBLE_EQ(s.fraction, c.fraction) << "v=" << c.v << " hint=" << c.hint << " first=" << c.b[0];
    }
}

TEST(FindSegment, StridedBreakpointsAlongAMatrixRow) {
    // Column-major 3 x 3: row 0 is 10 20 30.
    const double m[] = {10, 0, 0, 20, 0, 0, 30, 0, 0};
    const Segment s = findSegment({m, 3}, 0, 2, 25.0);
    EXPECT_EQ(s.index, 1);
    EXPECT_DOUBLE_EQ(s.fraction, 0.5);
}

TEST(FindSegment, SingleBreakpointGivesTheFirstSegmentWithoutReadingBeyond) {
    const double b[] = {3.0};
    const Segment s = findSegment({b, 1}, 0, 0, 7.0);
    EXPECT_EQ(s.index, 0);
    EXPECT_EQ(s.fraction, 0.0);
}

}  // namespace
}  // namespace dvx::test
