// The switches that change how the canvas looks and behaves: the nine
// preference switches ("stateFlags"), the auto-connect radius ("cxRadius"),
// presentation mode ("view"), straight wires and wide pens. One record for
// the whole program; the Preferences, Fonts and Colours dialogs change it
// and then call LevelView::applyAppearance().
#pragma once

#include <cstdint>

namespace dvx::ui {

// Bits of "stateFlags", bit 0 first.
enum PreferenceBit : std::uint32_t {
    kPrefHorizontalScrollBar = 1u << 0,
    kPrefVerticalScrollBar = 1u << 1,
    kPrefColorCompoundBlocks = 1u << 2,
    kPrefHighPrecisionDisplay = 1u << 3,
    kPrefViewBlockParameters = 1u << 4,
    kPrefColorDisplay = 1u << 5,
    kPrefSnapToGrid = 1u << 6,
    kPrefUnused7 = 1u << 7,
    kPrefBoxWireLabels = 1u << 8,
};

// Defaults: both scroll bars on, Color Display on (every Qt screen has more
// than two colours), the rest off.
constexpr std::uint32_t kDefaultPreferenceBits =
    kPrefHorizontalScrollBar | kPrefVerticalScrollBar | kPrefColorDisplay;

struct ViewSettings {
    std::uint32_t stateFlags = kDefaultPreferenceBits;
    double cxRadius = 0.5;          // inches
    bool presentation = false;
    bool straightWires = false;
    bool widePens = false;

    bool has(std::uint32_t bit) const { return (stateFlags & bit) != 0; }
    void set(std::uint32_t bit, bool on) { stateFlags = on ? (stateFlags | bit) : (stateFlags & ~bit); }
};

ViewSettings& viewSettings();
// Defaults again (tests).
void resetViewSettings();
// Start-up: "stateFlags" and "cxRadius" (the defaults written when missing)
// and "view"; the high-precision and parameter switches are handed to the
// core's caption rules.
void loadViewSettings();
// Hands the switches the core's captions depend on to the core.
void applyCaptionSwitches();

}  // namespace dvx::ui
