// Scroll state of diagram levels as the diagram file stores it, and the
// measurements of the main window's frame (kept by the canvas).
//
// The top level's state travels in the header record "Ps", a compound's in
// its "Ms" record; both hold, in this order: horizontal range maximum,
// minimum, position, vertical range maximum, minimum, position (pixels).
// The canvas keeps the main window's state here; a compound's stored state
// lives in its CompoundExt::scroll as position, minimum, maximum for the
// horizontal axis, then the same for the vertical axis.
#pragma once

#include <cstdint>

namespace dvx {

struct Node;

struct ScrollState {
    std::int32_t hMax = 0, hMin = 0, hPos = 0;
    std::int32_t vMax = 0, vMin = 0, vPos = 0;
};

struct MainView {
    ScrollState scroll;
    // Frame parts that cover the diagram area (0 in batch runs and tests).
    bool vScrollShown = false;
    bool hScrollShown = false;
    bool statusBarShown = false;
    int vScrollWidth = 0;
    int hScrollHeight = 0;
    int menuAndCaptionHeight = 0;
    int statusBarHeight = 0;
};

MainView& mainView();
void resetMainView();

// The stored scroll state of a compound (the root compound for the top
// level); a default state for a block that is not a compound.
ScrollState storedScroll(const Node* compound);
void setStoredScroll(Node* compound, const ScrollState& state);

}  // namespace dvx
