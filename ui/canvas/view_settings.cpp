/*
 * Keeps the program's one record of view switches, fills it from the stored settings and passes
 * two of its bits on to the caption code.
 */
#include "ui/canvas/view_settings.h"

#include "files/preference_settings.h"
#include "files/settings.h"
#include "files/settings_keys.h"
#include "model/names.h"

namespace dvx::ui {

ViewSettings& viewSettings() {
    static ViewSettings settings;
    return settings;
}

void resetViewSettings() {
    viewSettings() = ViewSettings{};
    applyCaptionSwitches();
}

void loadViewSettings() {
    ViewSettings& s = viewSettings();
    PreferenceSettings p = loadPreferenceSettings(kDefaultPreferenceBits);
    s.stateFlags = p.stateFlags;
    s.cxRadius = p.cxRadius;
    int view = kDefaultView;
    // Without a stored value, presentation keeps its present state; any non-zero number turns it
    // on.
    if (readSettingInt(kViewKey, view)) s.presentation = view != 0;
    applyCaptionSwitches();
}

void applyCaptionSwitches() {
    // Must run again whenever either bit changes, as set() alone does not pass it on.
    const ViewSettings& s = viewSettings();
    setHighPrecisionDisplay(s.has(kPrefHighPrecisionDisplay));
    setShowBlockParameters(s.has(kPrefViewBlockParameters));
}

}  // namespace dvx::ui
