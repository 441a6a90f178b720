// The clocks of the run loop: a monotonic millisecond clock for pacing and
// monotonic seconds for the elapsed real time of a run.
#pragma once

#include <cstdint>

namespace dvx {

std::int64_t millisecondClock();
double wallSeconds();

// Waits about `ms` milliseconds (the pacing loop's wait between messages).
void sleepMilliseconds(std::int64_t ms);

// A millisecond clock a test controls, in place of the real one: its time,
// and the wait, which the test's clock turns into time passing. Null puts
// the real clock back.
struct MillisecondClockSource {
    std::int64_t (*now)();
    void (*sleep)(std::int64_t ms);
};
void setMillisecondClockForTests(const MillisecondClockSource* source);

}  // namespace dvx
