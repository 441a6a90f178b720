// The status bar's five fields as data: label, the sample text that fixes
// the width of the value box, and the alignment of the value. The window
// layer lays them out and paints them; the core only says which field
// changed (updateStatusField in model/shell_state.h).
#pragma once

namespace dvx {

enum class FieldAlignment { kRight, kCentred };

struct StatusFieldLayout {
    int kind;                 // StatusField
    const char* label;        // "" for the method field
    const char* widthSample;
    FieldAlignment alignment;
};

constexpr int kStatusFieldCount = 5;

// The fields in their order on the bar.
const StatusFieldLayout& statusFieldLayout(int kind);

// Pixel positions of the layout: the first label starts 4 pixels in, each
// later label 14 pixels after the previous value box.
constexpr int kFirstLabelOffset = 4;
constexpr int kLabelGap = 14;

// The time the Time field shows: max(start time, simulation time - step).
double statusTimeValue(double startTime, double simulationTime, double stepSize);

}  // namespace dvx
