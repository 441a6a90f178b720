// CTRL + press on a plot: the plot's zoom waits for the next press (or a
// right click on a block), which ends it. The plot's own view does the
// zooming; the diagram does not change.
#pragma once

#include "ui/canvas/gestures/canvas_gesture.h"

namespace dvx::ui {

class PlotZoom : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::PlotZoom; }
    void move(QPoint p) override;
    bool release(QPoint) override { return false; }
    bool press(QPoint) override { return true; }
};

}  // namespace dvx::ui
