// The strip chart's layout: how wide its history picture is for a window
// width, and whether it fits the 16-bit pixel range pictures are limited to.
#pragma once

namespace dvx {
struct PlotRecord;
}

namespace dvx::ui {

constexpr int kStripPictureLimit = 32767;   // history widths must stay below

struct StripLayout {
    double screens = 0;         // history span / displayed width
    int historyWidth = 0;       // H = (W - L) x screens
    int pictureWidth = 0;       // max(W, H)
    int scrollMaximum = 0;      // picture width - W
    bool fits = false;          // both width checks passed
    int tooWide = 0;            // the width that failed the check
};

// Layout for client width `width` and plot-area left edge `left`, with the
// simulation running from `start` to `end`.
StripLayout stripLayout(const PlotRecord& r, int width, int left, double start, double end);

// Pixels one simulation step advances: visible width / (displayed width /
// step), at least 1.
double stripPixelsPerStep(const PlotRecord& r, int visibleWidth, double step);

}  // namespace dvx::ui
