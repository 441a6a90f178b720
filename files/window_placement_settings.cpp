/*
 * Turns frame events into settings writes and reads the placement back for the next start. The
 * show state passed with an event decides which keys are written, so the restored geometry
 * survives a maximized session.
 */
#include "files/window_placement_settings.h"

#include "files/settings.h"

namespace dvx {

WindowPlacementSettings readWindowPlacementSettings() {
    WindowPlacementSettings placement;
    // Read as an integer seeded with the default; any non-zero value counts as maximized.
    int maximized = kDefaultMaximized;
    readSettingInt(kMaximizedKey, maximized);
    placement.maximized = maximized != 0;
    // Each field already holds its default, which a missing key leaves in place.
    readSettingInt(kWinXKey, placement.x);
    readSettingInt(kWinYKey, placement.y);
    readSettingInt(kWinWKey, placement.width);
    readSettingInt(kWinHKey, placement.height);
    return placement;
}

void saveFrameSized(FrameShowState state, int x, int y, int width, int height) {
    switch (state) {
    case FrameShowState::minimized:
        return;
    case FrameShowState::maximized:
        writeSettingInt(kMaximizedKey, 1);
        return;
    case FrameShowState::restored:
        // One call for all five keys rewrites the file once.
        writeSettingTexts({{kMaximizedKey, formatSettingInt(0)},
                           {kWinXKey, formatSettingInt(x)},
                           {kWinYKey, formatSettingInt(y)},
                           {kWinWKey, formatSettingInt(width)},
                           {kWinHKey, formatSettingInt(height)}});
        return;
    }
}

void saveFrameMoved(FrameShowState state, int x, int y) {
    if (state == FrameShowState::minimized) return;
    writeSettingTexts({{kWinXKey, formatSettingInt(x)}, {kWinYKey, formatSettingInt(y)}});
}

}  // namespace dvx
