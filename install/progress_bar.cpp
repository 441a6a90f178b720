/*
 * Computes the bar's filled width and percentage, limiting the position only when read, so the
 * stored value may exceed the range.
 */
#include "install/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace dvx::install {

namespace {
// Keeps a zero range from dividing by zero.
int effectiveRange(int range) { return range == 0 ? 1 : range; }
int limitedPosition(int position, int range) { return std::min(position, effectiveRange(range)); }
}  // namespace

int ProgressBarState::fillWidth(int innerWidth) const {
    long long r = effectiveRange(range);
    long long p = limitedPosition(position, range);
    // Position 50 of 100 in 200 pixels gives 101; a full bar's 201 is clamped to 200.
    long long w = p * innerWidth / r + 1;
    return static_cast<int>(std::clamp<long long>(w, 0, innerWidth));
}

std::string ProgressBarState::text() const {
    long long r = effectiveRange(range);
    long long p = limitedPosition(position, range);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d%%", static_cast<int>(p * 100 / r));
    return buf;
}

}  // namespace dvx::install
