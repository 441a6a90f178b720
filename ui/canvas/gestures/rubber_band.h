// Dragging on the canvas background: a band from the press to the pointer;
// at the release the blocks it meets are the selection (the selection is
// no part of the diagram: no edit).
#pragma once

#include "ui/canvas/gestures/canvas_gesture.h"

namespace dvx::ui {

class RubberBand : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::RubberBand; }
    void begin(QPoint p);
    void move(QPoint p) override;
    bool release(QPoint p) override;
    void paintOverlay(QPainter& p, const PaintOptions& o) const override;

private:
    QPoint anchor_;
    QPoint pointer_;
};

}  // namespace dvx::ui
