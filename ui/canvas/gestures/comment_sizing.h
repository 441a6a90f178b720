// Dragging a comment's bottom-right corner: the comment grows or shrinks
// with the pointer (never below 50 pixels by two lines); the release makes
// that size a ResizeBlock edit.
#pragma once

#include <QSize>

#include "ui/canvas/gestures/canvas_gesture.h"

namespace dvx::ui {

class CommentSizing : public CanvasGesture {
public:
    using CanvasGesture::CanvasGesture;
    Gesture kind() const override { return Gesture::BlockDrag; }
    void begin(dvx::Node* comment, QPoint p);
    void move(QPoint p) override;
    bool release(QPoint p) override;
    void ended(QPoint p) override;

private:
    dvx::Node* comment_ = nullptr;
    QPoint press_;
    QSize sizeAtPress_;
};

}  // namespace dvx::ui
