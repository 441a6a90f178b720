/*
 * Keeps the press point fixed and stretches a band from it to the pointer, repainting only what
 * the band covered before and covers now. The selection is left alone until the release, which
 * replaces it.
 */
#include "ui/canvas/gestures/rubber_band.h"

#include <QPainter>
#include <QWidget>

#include "model/model_state.h"
#include "model/selection.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"

namespace dvx::ui {

void RubberBand::begin(QPoint p) {
    // Both ends start at the press, so the first move has a valid old band to repaint.
    anchor_ = pointer_ = p;
    c_.capturePointer();
}

void RubberBand::move(QPoint p) {
    QRect before = bandFrom(anchor_, pointer_);
    pointer_ = p;
    c_.updateModel((before | bandFrom(anchor_, pointer_)).adjusted(-2, -2, 2, 2));
}

bool RubberBand::release(QPoint p) {
    pointer_ = p;
    QRect band = bandFrom(anchor_, p);
    // Cleared even when the band meets no block, so such a release leaves nothing selected.
    c_.deselectEverything();
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (bandMeets(band, blockRect(b))) selectBlock(b);
        }
    c_.refreshSelectionMarks();
    c_.viewport()->update();
    return true;
}

void RubberBand::paintOverlay(QPainter& p, const PaintOptions& o) const {
    p.setPen(o.resources.rubberPen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bandFrom(anchor_, pointer_));
}

}  // namespace dvx::ui
