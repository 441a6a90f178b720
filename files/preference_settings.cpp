/*
 * Treats the stored flags as the sign that preferences exist: when they cannot be read, the
 * defaults are saved at once, so later starts can find them.
 */
#include "files/preference_settings.h"

#include "files/settings.h"

namespace dvx {

PreferenceSettings loadPreferenceSettings(std::uint32_t defaultStateFlags) {
    PreferenceSettings preferences;
    if (readSettingBits(kStateFlagsKey, preferences.stateFlags)) {
        // The result is ignored because a missing radius is acceptable here.
        readSettingReal(kCxRadiusKey, preferences.cxRadius);
        return preferences;
    }
    preferences.stateFlags = defaultStateFlags;
    preferences.cxRadius = kDefaultCxRadius;
    savePreferenceSettings(preferences);
    return preferences;
}

void savePreferenceSettings(const PreferenceSettings& preferences) {
    writeSettingTexts({{kStateFlagsKey, formatSettingBits(preferences.stateFlags)},
                       {kCxRadiusKey, formatSettingReal(preferences.cxRadius)}});
}

}  // namespace dvx
