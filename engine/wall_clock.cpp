/*
 * Takes time from the steady clock and waits by putting the thread to sleep, unless a test source
 * is installed; that source replaces the millisecond clock and the wait together, while
 * wallSeconds keeps the real clock.
 */
#include "engine/wall_clock.h"

#include <chrono>
#include <thread>

namespace dvx {

namespace {

const MillisecondClockSource*& clockSource() {
    // Holds the caller's pointer, not a copy, so the source must outlive its use.
    static const MillisecondClockSource* source = nullptr;
    return source;
}

}  // namespace

void setMillisecondClockForTests(const MillisecondClockSource* source) { clockSource() = source; }

void sleepMilliseconds(std::int64_t ms) {
    if (const MillisecondClockSource* source = clockSource()) {
        source->sleep(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t millisecondClock() {
    if (const MillisecondClockSource* source = clockSource()) return source->now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace dvx
