// The continuous delay line (timeDelay, kind 19): output(t) = x(t - D).
//
// Inputs: 1 the delay D ('t', negative counts as 0), 2 the signal ('x').
// Parameters: "Initial Condition", "Max Buffer Size" (Nmax, 2..8191).
//
// The line is a ring buffer of N samples taken every `interval` seconds,
// interval = c x h with c whole time steps: c grows with D so that N stays
// within Nmax (a long delay is sampled more coarsely; nothing is reported).
// Each evaluation at or after the next sample time reads the oldest sample
// into the output and writes x in its place. A delay shorter than half a
// sample (N = 0) passes x straight through.
//
// When D changes, the line is laid out again (relayTimeDelay): a shorter
// line keeps its N most recent samples; a longer one keeps every old sample
// in order and appends fill values after them (the "Initial Condition"
// during the first pass of a run, the current x afterwards). The
// allocation grows (to at most Nmax doubles) and never shrinks; it is kept
// between runs.
#pragma once

#include <cstdint>

#include "model/node.h"

namespace dvx {

struct DelayLineState {
    double currentDelay;     // the D the line is laid out for
    double lastShift;        // time of the last shift
    double interval;         // time between two samples
    std::uint16_t head;      // most recently written sample
    std::uint16_t length;    // N, 0 = no delay
};

struct TimeDelayRecord {
    DelayLineState line;
    std::uint16_t capacity;  // doubles allocated in `samples`
    double* samples;         // ring buffer (GALLOC)
    // Copy kept by saveTimeDelayMemory (adaptive retries, snapshots).
    DelayLineState saved;
    std::uint16_t savedCapacity;
    double* savedSamples;
};

constexpr int kMinDelayBuffer = 2;
constexpr int kMaxDelayBuffer = 8191;

TimeDelayRecord* timeDelayRecord(Node* block);

// "Max Buffer Size" as the line uses it: truncated toward zero, below 2
// gives 2, above 8191 (and any negative value) gives 8191.
int delayBufferLimit(double setValue);

// Run start: Nmax fixed into the working "Max Buffer Size", an empty line
// (head 0, length 0, delay 0, last shift -1e50), the working "Initial
// Condition" refreshed and put on the output.
void timeDelayRunStart(Node* block);
void evaluateTimeDelay(Node* block);

// Lays the line out for delay D with time step h, output interval hOut and
// fill value `fill` for new samples. Exposed for tests.
void relayTimeDelay(Node* block, double delay, double h, double hOut, double fill);

void saveTimeDelayMemory(Node* block);
void restoreTimeDelayMemory(Node* block);

void registerTimeDelayRoutines();

}  // namespace dvx
