// Dragging the selection: the selected blocks follow the pointer over a
// picture of the rest of the level, their inner wires keeping their
// routes; at the release each lands where the pointer took it and snaps on
// its own, one MoveBlocks edit for the group. Escape puts them back.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

#include "ui/canvas/gestures/canvas_gesture.h"
#include "ui/canvas/gestures/drag_scene.h"

namespace dvx::ui {

class GroupDrag : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::GroupDrag; }
    // `clicked`: the block pressed on (a click selects it alone).
    void begin(dvx::Node* clicked, QPoint p);
    void move(QPoint p) override;
    bool release(QPoint p) override;
    void ended(QPoint p) override;
    void cancel() override;
    void zoomChanged() override;
    bool paintInstead(QPainter& p, PaintOptions& o, QPaintEvent* e) override;
    void adjust(PaintOptions& o) const override;
    std::optional<std::vector<QPoint>> route(const dvx::Wart* in) const override;
    std::vector<QRect> movingRects() const override;

private:
    void moveBy(QPoint delta);

    dvx::Node* clicked_ = nullptr;
    QPoint press_;
    // Where each selected block was at the press.
    std::vector<std::pair<dvx::Node*, QPoint>> start_;
    // The routes the group's inner wires had at the press.
    std::unordered_map<const dvx::Wart*, std::vector<QPoint>> innerRoutes_;
    std::unique_ptr<DragScene> scene_;
};

}  // namespace dvx::ui
