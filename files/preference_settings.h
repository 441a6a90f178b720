// The preference switches ("stateFlags", a bit set, bit 0 the first switch)
// and the auto-connect radius ("cxRadius", inches) in the settings file.
#pragma once

#include <cstdint>

#include "files/settings_keys.h"

namespace dvx {

struct PreferenceSettings {
    std::uint32_t stateFlags = 0;
    double cxRadius = kDefaultCxRadius;
};

// The start-up rule. When "stateFlags" is present and not empty, both keys
// are read ("cxRadius" keeps 0.5 when missing). Otherwise `defaultStateFlags`
// and the radius 0.5 are written as the new stored values and returned; a
// "cxRadius" of such a file is not read.
PreferenceSettings loadPreferenceSettings(std::uint32_t defaultStateFlags);

// Preferences dialog OK: writes both keys.
void savePreferenceSettings(const PreferenceSettings& preferences);

}  // namespace dvx
