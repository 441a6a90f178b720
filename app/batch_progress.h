// The progress line of a batch run whose stderr is a terminal:
// "Dravex: t = 12.5 of 100 (12%)", rewritten in place a few times a second
// while a run is active and erased when the run ends or a message is
// printed. When stderr is not a terminal nothing is ever written.
//
// The headless host ticks it at every pumped message. A tick reads the
// clock only every kTicksPerClockRead calls, so the step loop pays a
// counter increment per step.
#pragma once

#include <cstdint>
#include <string>

namespace dvx {

class BatchProgress {
public:
    static constexpr int kTicksPerClockRead = 256;
    static constexpr std::int64_t kIntervalMs = 250;

    // Enabled when stderr is a terminal.
    BatchProgress();
    explicit BatchProgress(bool enabled) : enabled_(enabled) {}

    // One pumped message: redraws the line when a run is active and the
    // interval has passed; erases it when the run is over.
    void tick();
    // Erases the line when one is shown (before a message is printed).
    void erase();

    // The decision and the text, apart from the terminal (tests).
    bool due(std::int64_t nowMs);
    static std::string lineText(double simTime, double endTime, double startTime);

    bool shown() const { return shown_; }

private:
    void write(const std::string& text);

    bool enabled_ = false;
    bool shown_ = false;
    int ticks_ = 0;
    std::int64_t lastDrawMs_ = -kIntervalMs;
};

}  // namespace dvx
