// The segment search shared by import and map: which pair of neighbouring
// breakpoints a value lies between, and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dvx {

// A run of breakpoints b[0..last] read from memory with a fixed stride in
// doubles (1 for a column array; the row count of a column-major matrix to
// walk along a row). Values are read byte-wise, so unaligned matrix
// elements are fine.
struct Breakpoints {
    const void* base;
    std::ptrdiff_t stride;
    double at(std::int32_t i) const {
        double v;
        std::memcpy(&v, static_cast<const char*>(base) + i * stride * 8, sizeof v);
        return v;
    }
};

struct Segment {
    std::int32_t index;   // i: v lies in [b[i], b[i+1]] (or beyond the ends)
    double fraction;      // f: v = b[i] + f * (b[i+1] - b[i])
};

// Searches `b` (last valid index `last`, at least 1) for `v`, starting from
// `hint`. A column whose last breakpoint is below its first is searched as
// decreasing. Values outside the breakpoints give the first or last segment
// with a fraction below 0 or above 1, so callers extrapolate linearly.
Segment findSegment(const Breakpoints& b, std::int32_t hint, std::int32_t last, double v);

inline double lerp(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace dvx
