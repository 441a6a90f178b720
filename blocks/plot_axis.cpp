// Axis arithmetic shared by the plot, the strip chart and the meter.
#include "blocks/plot_axis.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace dvx {

namespace {

constexpr double kNegativeLogOffset = 0.999999999;
constexpr double kLogUpperRounding = 0.999999;
constexpr double kLogFloor = 1e-15;            // a value <= 0 on a log axis
constexpr double kFractionIgnored = 1e-14;
constexpr double kGrowth = 0.1;                // linear ranging: 10 % beyond the value
const double kTinyLabelRatio = std::pow(10.0, 14.5);

// log10 of h, less 0.999999999 when negative, so that trunc() of it is the
// exponent of h's leading digit.
double leadingExponent(double h) {
    double m = std::log10(h);
    // With the offset just under 1, exact powers of ten keep their own exponent: 0.01 gives
    // -2.999999999 and 0.05 about -2.301, and both truncate to -2.
    if (m < 0) m -= kNegativeLogOffset;
    return m;
}

// Rounds a log axis out to whole decades.
void roundToDecades(Bounds& b) {
    b.lower = b.lower > 0 ? std::pow(10.0, std::floor(std::log10(b.lower))) : 0.0;
    // Adding slightly less than 1 before floor leaves an exact decade alone: 100 stays 100, while
    // 101 becomes 1000.
    b.upper = b.upper > 0 ? std::pow(10.0, std::floor(std::log10(b.upper) + kLogUpperRounding)) : 0.0;
}

double roundUp(double q) {
    // A fraction this small counts as rounding noise, so a bound already on a step does not grow
    // by another one.
    const double f = q - std::floor(q);
    return f <= kFractionIgnored ? std::floor(q) : std::floor(q) + 1.0;
}

}  // namespace

int logDecades(const Bounds& b) {
    const double up = b.upper > 0 ? std::log10(b.upper) : 0.0;
    // A lower bound of 0 has no logarithm, so the axis is taken to start two decades below the
    // upper bound: 0 to 1000 counts as 2.
    const double lo = b.lower > 0 ? std::log10(b.lower) : up - 2.0;
    return static_cast<int>(std::ceil(up) - std::floor(lo));
}

void rescaleBounds(Bounds& b, bool logarithmic) {
    if (b.lower > b.upper) std::swap(b.lower, b.upper);
    double span;
    if (logarithmic) {
        roundToDecades(b);
        span = logDecades(b);
    } else {
        span = b.upper - b.lower;
    }
    b.scale = span == 0 ? kZeroSpanScale : kPlotUnits / span;
}

bool autoRange(Bounds& b, double x, bool logarithmic, bool firstStep) {
    const Bounds before = b;
    if (firstStep && b.lower == 0 && b.upper == 0) {
        b.lower = b.upper = x;
        return x != 0;
    }
    if (logarithmic) {
        if (x <= 0) x = kLogFloor;
        if (b.upper > 0) {
            // The finite check ends the loop if the bound overflows to infinity; the downward loop
            // likewise stops once the bound underflows to 0.
            if (x > b.upper) {
                while (b.upper < x && std::isfinite(b.upper)) b.upper *= 10.0;
            } else if (x >= b.lower) {
                return false;
            } else {
                while (b.lower > x && b.lower > 0) b.lower /= 10.0;
            }
        } else {
            b.lower = b.upper = x;
        }
        roundToDecades(b);
    } else {
        if (x > b.upper)
            b.upper = x + (x - b.lower) * kGrowth;
        else if (x >= b.lower)
            return false;
        else
            b.lower = x - (b.upper - x) * kGrowth;
        const double h = std::max(std::fabs(b.lower), std::fabs(b.upper));
        if (h > 0 && std::isfinite(h)) {
            const double o = leadingExponent(h);
            const double span = b.upper - b.lower;
            const double r = span == 0 ? 0.0 : std::trunc(std::log10(std::fabs(2.0 * h / span)));
            // The rounding step gets finer as the span shrinks against the magnitude. For 12 in
            // 0..10, upper becomes 13.2, the step is 10 and the result 0..20. For 102 in 100..101,
            // upper becomes 102.2, the step is again 10 rather than 100, and the result is
            // 100..110.
            const double u = std::pow(10.0, std::trunc(o) - r);
            if (u > 0 && std::isfinite(u)) {
                b.upper = roundUp(b.upper / u) * u;
                b.lower = std::floor(b.lower / u) * u;
            }
        }
    }
    return b.lower != before.lower || b.upper != before.upper;
}

int tickCount(double lo, double hi) {
    double f, e;
    if (hi < 0) {
        f = -hi;
        e = -lo;
    } else if (lo >= 0) {
        f = lo;
        e = hi;
    } else {
        // Shifting both ends by -2 * lo makes them non-negative and keeps the span: -10..10
        // becomes 10..30.
        f = -lo;
        e = hi - 2.0 * lo;
    }
    const double g = e - f;
    if (g == 0 || !std::isfinite(g)) return 0;
    const double h = std::max(std::fabs(f), std::fabs(e));
    const double m = leadingExponent(h);
    const double o = std::trunc(std::log10(std::fabs(h / g)));
    // Narrow spans far from zero need more digits: 1000..1001 gives a factor of 1 and a width of
    // 1, where a fixed 2 would round both ends to 100 and leave no width.
    const double t = std::pow(10.0, std::max(o, 2.0) - std::trunc(m));
    const double wide = std::trunc(e * t + 0.5) - std::trunc(f * t + 0.5);
    if (!(wide > 0) || wide > 1e18) return 0;
    long long w = static_cast<long long>(wide);
    while (w > 100) w /= 10;
    long long n = (w % 10 == 0) ? w / 10 : w;
    // The largest divisor from 19 down to 6 wins, so 0..24 gives 12; a number without one, such as
    // 23, is returned unchanged.
    for (long long d = 19; d >= 6; --d) {
        if (n != 0 && n % d == 0) {
            n = d;
            break;
        }
    }
    switch (n) {
    case 1: case 2: case 5: return 10;
    case 3: case 6: return 12;
    case 4: case 16: return 8;
    case 7: return 14;
    case 18: return 9;
    default: return static_cast<int>(n);
    }
}

double tickValue(double lo, double hi, int k, int n, double previous) {
    const double v = n == 0 ? lo : lo + k * (hi - lo) / n;
    // Rounding can leave a label at 1e-17 after one at 0.1, which would print as noise instead of
    // 0.
    if (k > 0 && v != 0 && std::fabs(v) * kTinyLabelRatio < std::fabs(previous)) return 0.0;
    return v;
}

}  // namespace dvx

extern "C" void _RESCALEBOUNDS(DvxBounds* bounds, int logarithmic) {
    if (bounds) dvx::rescaleBounds(*bounds, logarithmic != 0);
}

extern "C" const char* _FLOATTOSTRING(double value) {
    // The buffer is shared by all calls, so the returned text lasts only until the next one;
    // longer text is cut to 63 characters.
    static char text[64];
    const std::string s = dvx::floatToString(value);
    std::snprintf(text, sizeof text, "%s", s.c_str());
    return text;
}
