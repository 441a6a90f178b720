/*
 * Moves one block with the pointer while a picture of the other blocks stands still beneath it.
 * begin() records the grab point and takes that picture, dragTo() changes the block's real
 * position at each step, and paintInstead() draws the picture, the block's wires and the block on
 * top. release() turns the outcome into an edit, and ended() then works with the position that
 * edit left.
 */
#include "ui/canvas/gestures/block_drag.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "model/edits/move_blocks.h"
#include "model/node.h"
#include "model/tree.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"
#include "ui/canvas/connector_face.h"

namespace dvx::ui {

void BlockDrag::begin(Node* b, QPoint p, bool clickable) {
    block_ = b;
    press_ = p;
    clickable_ = clickable;
    scene_ = std::make_unique<DragScene>(c_, b, false);
    // Keeps the grabbed spot under the pointer: a block at (30, 30) pressed at (50, 40) has offset
    // (20, 10), so a pointer at (100, 60) asks for (80, 50).
    grabOffset_ = p - blockRect(b).topLeft();
    origin_ = blockRect(b).topLeft();
    c_.capturePointer();
    scene_->renderBackground(b, false);
    c_.updateModel(c_.wireArea(b));
}

void BlockDrag::dragTo(QPoint p) {
    // The wire area is taken before and after the move, so the repaint also clears the place just
    // left.
    QRect before = c_.wireArea(block_);
    QPoint q(std::max(0, p.x()), std::max(0, p.y()));
    c_.moveBlock(block_, q - grabOffset_);
    c_.syncChild(block_);
    c_.updateModel(before | c_.wireArea(block_));
}

void BlockDrag::move(QPoint p) { dragTo(p); }

bool BlockDrag::release(QPoint p) {
    // A click leaves the block where it is (no snapping either).
    if (!clickable_ || p != press_) dragTo(p);
    const QPoint to = blockRect(block_).topLeft();
    // The block goes back to where the press found it; the edit takes it
    // to where the drag left it.
    QRect r = blockRect(block_);
    r.moveTopLeft(origin_);
    setBlockRect(block_, r);
    auto edit = std::make_shared<MoveBlocks>(std::vector<MoveBlocks::Place>{{block_, to.x(), to.y()}});
    edit->refusedDuringRun = false;
    applyEdit(edit);
    return true;
}

void BlockDrag::ended(QPoint p) {
    QRect r = blockRect(block_);
    c_.extendScrollRange(r.right(), r.bottom());
    if (clickable_) c_.selectIfClicked(block_, press_, p);
    c_.viewport()->update();
}

void BlockDrag::zoomChanged() { scene_->dropBackground(); }

std::vector<QRect> BlockDrag::movingRects() const { return {blockRect(block_)}; }

// Answers just for wires with an end on the dragged block. An input without a source still counts
// if the block owns it; others keep the level's own route.
std::optional<std::vector<QPoint>> BlockDrag::route(const Wart* in) const {
    const Node* to = in ? in->owner : nullptr;
    const Node* from = in && in->source ? in->source->owner : nullptr;
    if (to != block_ && from != block_) return std::nullopt;
    return scene_->movingRoute(in, blockRect(block_).topLeft(), movingRects());
}

bool BlockDrag::paintInstead(QPainter& p, PaintOptions& o, QPaintEvent* e) {
    // With no picture, as after a zoom change, the level is painted the ordinary way and route()
    // still supplies the moving wires.
    if (!scene_->hasBackground()) return false;
    scene_->paintBackground(p, e, c_.zoomFactor());
    // The dragged block's wires in the rubber pen, then the block.
    auto rubber = [&](const Wart* in) {
        std::vector<QPoint> pts = c_.routeNow(in);
        if (pts.size() < 2) return;
        bool vec = (in->flags & kWartVector) || (in->source && (in->source->flags & kWartVector));
        p.setPen(vec ? o.resources.vectorRubberPen : o.resources.rubberPen);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    };
    const Node* b = block_;
    if (b->control) rubber(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) rubber(wartAt(b->inputs, j));
    // A wire is identified by the input it ends at, so an output's wires are reached through its
    // targets.
    for (int j = 0; j < b->outputs.curSize; ++j) {
        const Wart* w = wartAt(b->outputs, j);
        for (int k = 0; k < w->targets.curSize; ++k) rubber(static_cast<const Wart*>(w->targets.items[k]));
    }
    QRect r = blockRect(b);
    // Other child widgets show their own body on the screen, so for them just the connectors are
    // painted here.
    if (!hasChildWidget(b) || childWidgetOf(b) == BlockWidget::slider) {
        p.fillRect(r, o.resources.windowBackground);
        p.save();
        p.translate(r.topLeft());
        paintBlockFace(p, b, o);
        p.restore();
    }
    paintBlockConnectors(p, b, o, c_.frame());
    return true;
}

}  // namespace dvx::ui
