// The frame window's placement in the settings file: "maximized", "winX",
// "winY", "winW", "winH".
//
// The frame reports its size and move events here; what is written depends
// on how the frame is shown:
//   size event, maximized  "maximized"=1 only (the restored geometry stays)
//   size event, restored   "maximized"=0 and all four placement keys
//   move event             "winX" and "winY"
//   minimized              nothing, for both events
#pragma once

#include "files/settings_keys.h"

namespace dvx {

struct WindowPlacementSettings {
    bool maximized = kDefaultMaximized != 0;
    int x = kDefaultWindowCoordinate;       // kDefaultWindowCoordinate: the window
    int y = kDefaultWindowCoordinate;       // system chooses
    int width = kDefaultWindowCoordinate;
    int height = kDefaultWindowCoordinate;
};

enum class FrameShowState { restored, maximized, minimized };

// The stored placement, each missing key at its default. Read before the
// frame is created.
WindowPlacementSettings readWindowPlacementSettings();

// True when the stored value asks the window system to choose.
inline bool isSystemChosenCoordinate(int value) { return value == kDefaultWindowCoordinate; }

// Frame events; the geometry is the frame's outer rectangle in screen pixels.
void saveFrameSized(FrameShowState state, int x, int y, int width, int height);
void saveFrameMoved(FrameShowState state, int x, int y);

}  // namespace dvx
