// What every display drawing needs besides its block: the font cell, the
// font, the pens and brushes, and whether the drawing goes to a single
// surface (printing, picture copy) or to the screen.
#pragma once

#include <QFont>

#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/draw_resources.h"

namespace dvx::ui {

struct DisplayStyle {
    CanvasMetrics metrics;
    QFont font;
    DrawResources resources;
    bool singleSurface = false;
};

// The style of the screen now: the diagram font measured at 96 dpi (or the
// screen's), the current user colours, coloured pens unless "Color
// Display" is off. A stored size other than 0 replaces the diagram font's
// size (a maximized display's 18 points).
DisplayStyle screenDisplayStyle(int fontSizeValue = 0);

// The stored size of a maximized display's font: 18 points.
constexpr int kMaximizedDisplayFontSize = -18;

// A fixed style for reference renderings: Liberation Sans of 10 pixels,
// white plot background, red text, colour display.
DisplayStyle referenceDisplayStyle();

}  // namespace dvx::ui
