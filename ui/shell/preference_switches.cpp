/*
 * Keeps one program-wide set of preference switches, which starts with built-in defaults, is
 * replaced by the stored values on loading and is written back on saving.
 */
#include "ui/shell/preference_switches.h"

#include "files/preference_settings.h"

namespace dvx::ui {

// Each switch is one bit at its enum position: a colour screen gives bits 0, 1 and 5, so 1 + 2 +
// 32 = 35, and a two-colour screen gives 3.
std::uint32_t defaultStateFlags(bool colourScreen) {
    std::uint32_t flags = (1u << kPrefHorizontalScrollBar) | (1u << kPrefVerticalScrollBar);
    if (colourScreen) flags |= 1u << kPrefColorDisplay;
    return flags;
}

PreferenceSwitches& preferenceSwitches() {
    static PreferenceSwitches s{defaultStateFlags(true), 0.5};
    return s;
}

void loadPreferenceSwitches(bool colourScreen) {
    const PreferenceSettings stored = loadPreferenceSettings(defaultStateFlags(colourScreen));
    preferenceSwitches() = {stored.stateFlags, stored.cxRadius};
}

// The running copy is replaced before the write, so later readers see the new switches at once.
void savePreferenceSwitches(const PreferenceSwitches& switches) {
    preferenceSwitches() = switches;
    savePreferenceSettings({switches.stateFlags, switches.cxRadius});
}

const char* preferenceLabel(int bit) {
    static const char* const labels[kPreferenceBitCount] = {
        "Show Horizontal Scroll Bar", "Show Vertical Scroll Bar", "Color Compound Blocks",
        "High Precision Display",     "View Block Parameters",    "Color Display",
        "Snap to Grid",               "",                         "Box Wire Labels",
    };
    return bit >= 0 && bit < kPreferenceBitCount ? labels[bit] : "";
}

}  // namespace dvx::ui
