// The clocks of the run loop: a monotonic millisecond clock for pacing and
// monotonic seconds for the elapsed real time of a run.
#pragma once

#include <cstdint>

namespace dvx {

std::int64_t millisecondClock();
double wallSeconds();

}  // namespace dvx
