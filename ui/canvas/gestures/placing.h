// A block, a copy or the clipboard waiting for its place: an outline
// follows the pointer; the click puts it there (a PlaceBlock or PasteAt
// edit, snapped to the grid when Snap to Grid is on). Escape takes a block
// made for the placement away again.
#pragma once

#include <QRect>

#include "ui/canvas/gestures/canvas_gesture.h"

namespace dvx::ui {

class Placing : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::Placing; }
    // `block`: the block to place (null: the clipboard is pasted);
    // `outline` relative to the pointer.
    void begin(dvx::Node* block, QRect outline, QPoint pointer);
    void move(QPoint p) override;
    bool release(QPoint) override { return false; }
    // The click that places it.
    bool press(QPoint p) override;
    void cancel() override;
    bool keepOnReload() const override;
    void paintOverlay(QPainter& p, const PaintOptions& o) const override;

    dvx::Node* block() const { return block_; }
    QPoint pointer() const { return pointer_; }

private:
    dvx::Node* block_ = nullptr;
    QRect outline_;
    QPoint pointer_;
};

}  // namespace dvx::ui
