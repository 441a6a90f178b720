// Dragging one block: it follows the pointer (snapped to the grid when Snap
// to Grid is on) over a picture of the rest of the level, its wires
// rerouted at every step; the release moves it there as one MoveBlocks
// edit. A press and release at one point is a click: the block stays and
// is selected alone.
#pragma once

#include <memory>

#include "ui/canvas/gestures/canvas_gesture.h"
#include "ui/canvas/gestures/drag_scene.h"

namespace dvx::ui {

class BlockDrag : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::BlockDrag; }
    // `clickable`: pressed on the canvas (a display frame's title drag is
    // never a click).
    void begin(dvx::Node* block, QPoint p, bool clickable = true);
    void move(QPoint p) override;
    bool release(QPoint p) override;
    void ended(QPoint p) override;
    void zoomChanged() override;
    bool paintInstead(QPainter& p, PaintOptions& o, QPaintEvent* e) override;
    std::optional<std::vector<QPoint>> route(const dvx::Wart* in) const override;
    std::vector<QRect> movingRects() const override;

    dvx::Node* block() const { return block_; }

private:
    void dragTo(QPoint p);

    dvx::Node* block_ = nullptr;
    QPoint press_;
    bool clickable_ = true;
    QPoint grabOffset_;
    QPoint origin_;   // the block's top-left corner at the press
    std::unique_ptr<DragScene> scene_;
};

}  // namespace dvx::ui
