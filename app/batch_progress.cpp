/*
 * Keeps one progress line on stderr: a tick must pass the terminal flag, the call counter and the
 * time interval before it draws, and shown_ records whether there is a line to erase.
 */
#include "app/batch_progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

// Steady clock, so setting the system time cannot stall or hurry the redraws.
std::int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

BatchProgress::BatchProgress() : enabled_(::isatty(STDERR_FILENO) == 1) {}

bool BatchProgress::due(std::int64_t nowMs) {
    // After a draw at 1000, 1249 is refused and 1250 draws again.
    if (nowMs - lastDrawMs_ < kIntervalMs) return false;
    lastDrawMs_ = nowMs;
    return true;
}

std::string BatchProgress::lineText(double simTime, double endTime, double startTime) {
    const double span = endTime - startTime;
    // A zero or negative span counts as finished, which avoids the division. From 10 to 20, time
    // 12.5 gives 25%.
    double fraction = span > 0 ? (simTime - startTime) / span : 1.0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    char text[128];
    std::snprintf(text, sizeof text, "Dravex: t = %.6g of %.6g (%d%%)", simTime, endTime,
                  static_cast<int>(fraction * 100.0));
    return text;
}

void BatchProgress::tick() {
    if (!enabled_) return;
    if (++ticks_ < kTicksPerClockRead) return;
    ticks_ = 0;
    const RunState& run = runState();
    if (!run.active) {
        erase();
        return;
    }
    if (!due(nowMilliseconds())) return;
    const SimSettings& s = simSettings();
    // The trailing escape clears what a longer previous line left behind.
    write("\r" + lineText(run.simTime, s.endTime, s.startTime) + "\033[K");
    shown_ = true;
}

void BatchProgress::erase() {
    if (!shown_) return;
    write("\r\033[K");
    shown_ = false;
}

void BatchProgress::write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace dvx
