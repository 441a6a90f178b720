// The record of a meter block (kind 64): the style (gauge or bar) and eight
// meter entries, one per input, of which the dialog edits the first four.
//
// The meter's evaluation stores each input's value; the window that shows
// the meter draws the needle or bar at the stored value and then takes it
// as the previous value (so the next drawing erases the old needle or fills
// only the changed band). A meter without a window only records.
#pragma once

#include <cstdint>

namespace dvx {

struct Node;

constexpr int kMeterEntries = 8;
constexpr int kMeterLabelCapacity = 180;
constexpr int kMeterFileLabelCapacity = 64;

enum MeterStyle : std::uint8_t { kMeterGauge = 0, kMeterBar = 1 };

struct MeterEntry {
    double value;
    double previous;
    double lower;
    double upper;
    double scale;               // pixels per unit of the last drawing
    char label[kMeterLabelCapacity];
    std::int16_t position;      // drawing position of the last drawing
};

struct MeterRecord {
    std::uint8_t style;
    MeterEntry meters[kMeterEntries];
    // Beyond the classic record: the window repaints the whole face.
    bool fullRedrawPending;
};

MeterRecord* meterRecord(const Node* block);

// Fills a fresh record: "Meter 1" .. "Meter 8", bounds 0 and 1, gauge.
void initMeterRecord(MeterRecord& r);

// Number of meters shown: the block's inputs, 1 to 8.
int meterCount(const Node* block);

// Each step: every input's value is stored (0 while resetting).
void updateMeter(Node* block);
// Run start: every meter shows 0.
void resetMeter(Node* block);

// The window title: the block's name, "Meter" when it has none.
const char* meterTitle(const Node* block);

void registerMeterBlock();

}  // namespace dvx
