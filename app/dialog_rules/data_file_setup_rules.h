// The rules of the data file dialogs: the coupling of the export's
// interval and maximum data points, the precision clamp, the recording
// divisor, the time column range and the map summaries.
#pragma once

#include <cstdint>
#include <string>

namespace dvx {

struct DataFileRecord;

constexpr int kRowsWithoutInterval = 128000;

// "Max Data Points:" after the interval changed: at least
// (end - start) / interval + 1.5 (truncated), the interval taken as at
// least the simulation step; 128000 when the interval is not positive.
std::int32_t maxPointsForInterval(std::int32_t currentMax, double start, double end,
                                  double interval, double step);
// The interval after the maximum changed: at least
// (end - start) / (maximum - 1), maximum - 1 taken as at least 1.
double intervalForMaxPoints(double currentInterval, double start, double end,
                            std::int32_t maxPoints);

// Digits of precision as stored: 2..32.
int clampPrecision(long digits);

// The recording divisor of a maximum of N points over the run, as plots
// count it: floor(((end - start) / step + 1.5) / (N + 1)); 0 for N <= 0.
std::uint16_t recordingDivisor(double start, double end, double step, std::int32_t maxPoints);

// The time column as the dialog shows it: a stored value outside 1..16
// shows as 1.
int shownTimeColumn(int stored);

// Map summaries of the loaded file: "%ldx%d [%g:%g]" (rows by columns,
// first and last key) for one dimension, "%dx%d\nX=[%g:%g]\nY=[%g:%g]" for
// two. Empty when nothing is loaded.
std::string mapSummary(const DataFileRecord& record, bool twoDimensional);

}  // namespace dvx
