/*
 * Serves constant layout rows by field number and computes the time to display, keeping no state.
 */
#include "app/status_bar.h"

#include <algorithm>

#include "model/shell_state.h"

namespace dvx {

namespace {

// Looked up by position, so each row must sit at the index equal to its kind.
constexpr StatusFieldLayout kFields[kStatusFieldCount] = {
    {kStatusBlocks, "Blocks ", "000,000 ", FieldAlignment::kRight},
    {kStatusRange, "Range ", "00.0000 : 00.0000 ", FieldAlignment::kCentred},
    {kStatusStep, "Step ", "000.0000 ", FieldAlignment::kRight},
    {kStatusTime, "Time ", "000.0000 ", FieldAlignment::kRight},
    {kStatusMethod, "", "Adaptive Bulirsh-Stoer ", FieldAlignment::kCentred},
};

}  // namespace

const StatusFieldLayout& statusFieldLayout(int kind) {
    // Out-of-range kinds get an end row: -1 gives Blocks, 9 gives the method field.
    return kFields[std::clamp(kind, 0, kStatusFieldCount - 1)];
}

double statusTimeValue(double startTime, double simulationTime, double stepSize) {
    // With start 0 and step 0.1, time 0.5 shows 0.4, but time 0 shows 0, not -0.1.
    return std::max(startTime, simulationTime - stepSize);
}

}  // namespace dvx
