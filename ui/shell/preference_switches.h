// The nine preference switches ("stateFlags", bit 0 the first) and the
// auto-connect radius ("cxRadius", inches) the program runs with: loaded
// at start-up, changed by the Preferences dialog.
#pragma once

#include <cstdint>

namespace dvx::ui {

enum PreferenceBit : int {
    kPrefHorizontalScrollBar = 0,
    kPrefVerticalScrollBar = 1,
    kPrefColorCompounds = 2,
    kPrefHighPrecision = 3,
    kPrefViewParameters = 4,
    kPrefColorDisplay = 5,
    kPrefSnapToGrid = 6,
    kPrefUnused7 = 7,          // no control: stored and read back only
    kPrefBoxWireLabels = 8,
};
constexpr int kPreferenceBitCount = 9;

struct PreferenceSwitches {
    std::uint32_t stateFlags = 0;
    double cxRadius = 0.5;
    bool on(int bit) const { return (stateFlags >> bit) & 1u; }
};

// The switches' defaults: both scroll bars on, Color Display on when the
// display shows more than two colours, the rest off.
std::uint32_t defaultStateFlags(bool colourScreen);

PreferenceSwitches& preferenceSwitches();
// Start-up: reads both keys, or writes the defaults when "stateFlags" is
// missing.
void loadPreferenceSwitches(bool colourScreen);
// Preferences OK: stores and writes both keys.
void savePreferenceSwitches(const PreferenceSwitches& switches);

// The check-box texts in bit order ("" for bit 7).
const char* preferenceLabel(int bit);

}  // namespace dvx::ui
