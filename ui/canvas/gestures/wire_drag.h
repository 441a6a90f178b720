// Dragging a wire from a connector: the rubber wire follows the pointer;
// dropped on a connector (or near one) it is connected (a ConnectWires
// edit), dropped nowhere it beeps. Pressed on a wired input, the wire is
// taken off it first (an Unwire edit) and the drag goes on from its source.
#pragma once

#include "ui/canvas/gestures/canvas_gesture.h"

namespace dvx::ui {

class WireDrag : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::WireDrag; }
    void begin(dvx::Wart* connector, QPoint p);
    void move(QPoint p) override;
    bool release(QPoint p) override;
    // A second press abandons the wire.
    bool press(QPoint p) override;
    void paintOverlay(QPainter& p, const PaintOptions& o) const override;

    dvx::Wart* start() const { return start_; }

private:
    std::vector<QPoint> rubberWire() const;

    dvx::Wart* start_ = nullptr;
    dvx::Wart* unwired_ = nullptr;   // the input the wire was taken off
    QPoint point_;
};

}  // namespace dvx::ui
