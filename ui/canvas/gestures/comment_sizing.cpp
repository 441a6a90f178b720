/*
 * Resizes a comment block live as its corner is dragged, then hands the final size over as an
 * edit. Each step computes from the size at the press.
 */
#include "ui/canvas/gestures/comment_sizing.h"

#include <QWidget>
#include <algorithm>

#include "model/edits/move_blocks.h"
#include "model/node.h"
#include "ui/canvas/canvas_controller.h"

namespace dvx::ui {

void CommentSizing::begin(Node* b, QPoint p) {
    comment_ = b;
    press_ = p;
    sizeAtPress_ = blockRect(b).size();
    c_.capturePointer();
}

void CommentSizing::move(QPoint p) {
    const CanvasMetrics& m = c_.metrics();
    QRect r = blockRect(comment_);
    QRect before = r;
    QPoint d = p - press_;
    // With 120 by 60 at the press and a character height of 16, moving by (-100, -40) gives 50 by
    // 32.
    r.setSize(QSize(std::max(50, sizeAtPress_.width() + d.x()),
                    std::max(2 * m.charHeight, sizeAtPress_.height() + d.y())));
    setBlockRect(comment_, r);
    c_.syncChild(comment_);
    c_.updateModel((before | r).adjusted(-2, -2, 2, 2));
}

bool CommentSizing::release(QPoint p) {
    move(p);
    const QSize size = blockRect(comment_).size();
    QRect r = blockRect(comment_);
    // The press-time size is put back first, so the edit starts from the state before the drag;
    // ended() then syncs the child widget to the result.
    r.setSize(sizeAtPress_);
    setBlockRect(comment_, r);
    auto edit = std::make_shared<ResizeBlock>(comment_, size.width(), size.height());
    edit->refusedDuringRun = false;
    applyEdit(edit);
    c_.editDone();
    return true;
}

void CommentSizing::ended(QPoint) {
    c_.syncChild(comment_);
    QRect r = blockRect(comment_);
    c_.extendScrollRange(r.right(), r.bottom());
    c_.viewport()->update();
}

}  // namespace dvx::ui
