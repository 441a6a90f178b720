#include "blocks/find_segment.h"

namespace dvx {

Segment findSegment(const Breakpoints& b, std::int32_t hint, std::int32_t last, double v) {
    if (last < 1) return {0, 0.0};
    // A decreasing column is searched as the increasing column of the
    // negated breakpoints; the fraction comes out the same.
    const double sign = b.at(last) < b.at(0) ? -1.0 : 1.0;
    auto point = [&](std::int32_t i) { return sign * b.at(i); };
    const double x = sign * v;

    std::int32_t i = (hint < 0 || hint > last - 1) ? 0 : hint;
    double lo = point(i);
    double hi = point(i + 1);
    if (x < lo) {
        while (lo > x && i > 0) {
            --i;
            hi = lo;
            lo = point(i);
        }
    } else if (x >= point(last)) {
        i = last - 1;
        lo = point(i);
        hi = point(last);
    } else {
        // x < b[last] ends the walk at the last segment at the latest; the
        // bound also holds for breakpoints that are not sorted.
        while (hi < x && i < last - 1) {
            ++i;
            lo = hi;
            hi = point(i + 1);
        }
    }
    const double f = hi == lo ? 0.0 : (x - lo) / (hi - lo);
    return {i, f};
}

}  // namespace dvx
