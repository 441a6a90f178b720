// Painting the canvas: the level, the dragged block over its background
// picture, the rubber wire, band and outlines.
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <cmath>
#include <unordered_set>

#include "model/shell_state.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/run_control.h"
#include "files/diagram_font.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/clone.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

// ---------------------------------------------------------------- painting

std::vector<QRect> CanvasController::movingRects() const {
    std::vector<QRect> out;
    if (gesture_ == Gesture::BlockDrag && dragBlock_) out.push_back(blockRect(dragBlock_));
    if (gesture_ == Gesture::GroupDrag)
        for (const auto& [b, at] : groupStart_) out.push_back(blockRect(b));
    return out;
}

std::vector<QPoint> CanvasController::movingRoute(const Wart* in) const {
    const QPoint at = gesture_ == Gesture::BlockDrag && dragBlock_ ? blockRect(dragBlock_).topLeft()
                      : !groupStart_.empty()                      ? blockRect(groupStart_.front().first).topLeft()
                                                                  : QPoint();
    auto it = dragRoutes_.find(in);
    if (it != dragRoutes_.end() && it->second.at == at) return it->second.pts;
    std::vector<QPoint> pts =
        routeAroundBlocks(in, options_.metrics, frame(), options_.straightWires, *stillBlocks_, movingRects());
    dragRoutes_[in] = DragRoute{at, pts};
    return pts;
}

std::vector<QPoint> CanvasController::routeNow(const Wart* in) const {
    const LevelFrame f = frame();
    const Node* to = in ? in->owner : nullptr;
    const Node* from = in && in->source ? in->source->owner : nullptr;
    if (stillBlocks_ && gesture_ == Gesture::BlockDrag && dragBlock_ && (to == dragBlock_ || from == dragBlock_))
        return movingRoute(in);
    if (stillBlocks_ && gesture_ == Gesture::GroupDrag && !groupStart_.empty()) {
        const bool toMoves = to && to != f.level && (to->flags & kNodeSelected);
        const bool fromMoves = from && from != f.level && (from->flags & kNodeSelected);
        if (toMoves && fromMoves) {
            // Inside the group: the route it had, moved with the group.
            auto it = groupRoutes_.find(in);
            if (it == groupRoutes_.end()) return {};
            const QPoint delta = blockRect(groupStart_.front().first).topLeft() - groupStart_.front().second;
            std::vector<QPoint> pts = it->second;
            for (QPoint& q : pts) q += delta;
            return pts;
        }
        if (toMoves || fromMoves) return movingRoute(in);
    }
    return wireRoute(in, options_.metrics, f, options_.straightWires);
}

void CanvasController::endDrag() {
    stillBlocks_.reset();
    dragRoutes_.clear();
    groupRoutes_.clear();
    dragBackground_ = QPixmap();
}

QRect CanvasController::wireArea(const Node* b) const {
    QRect area = blockRect(b).adjusted(-2, -2, 2, 2);
    auto add = [&](const Wart* in) {
        std::vector<QPoint> pts = routeNow(in);
        for (const QPoint& q : pts) area |= QRect(q - QPoint(4, 4), QSize(9, 9));
    };
    if (b->control) add(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) add(wartAt(b->inputs, j));
    for (int j = 0; j < b->outputs.curSize; ++j) {
        const Wart* o = wartAt(b->outputs, j);
        for (int k = 0; k < o->targets.curSize; ++k) add(static_cast<const Wart*>(o->targets.items[k]));
    }
    return area;
}

void CanvasController::renderDragBackground() {
    QWidget* vp = view_->viewport();
    qreal dpr = vp->devicePixelRatioF();
    dragBackground_ = QPixmap(vp->size() * dpr);
    dragBackground_.setDevicePixelRatio(dpr);
    QPainter p(&dragBackground_);
    p.scale(zoom_, zoom_);
    PaintOptions o = screenOptions();
    o.draggedBlock = gesture_ == Gesture::BlockDrag ? dragBlock_ : nullptr;
    o.hideSelected = gesture_ == Gesture::GroupDrag;
    o.selectedWire = selectedWire();
    paintLevel(p, currentCompound(), o, modelViewport());
}

void CanvasController::paintMovingGroup(QPainter& p, const PaintOptions& o, const LevelFrame& f) {
    // The wires with an end in the group, then the group's blocks, all at
    // their places of this step.
    QRect clip = o.clip.adjusted(-2 * o.metrics.charWidth, -o.metrics.charHeight, 2 * o.metrics.charWidth,
                                 o.metrics.charHeight);
    (void)f;
    auto wire = [&](const Wart* in) {
        std::vector<QPoint> pts = routeNow(in);
        if (pts.size() < 2) return;
        QRect box = QRect(pts.front(), pts.front());
        for (const QPoint& q : pts) box |= QRect(q, q);
        if (!box.adjusted(-4, -4, 4, 4).intersects(clip)) return;
        paintWireRoute(p, in, pts, o);
    };
    for (const auto& [b, at] : groupStart_) {
        if (b->control && b->control->source) wire(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j)
            if (wartAt(b->inputs, j)->source) wire(wartAt(b->inputs, j));
        for (int j = 0; j < b->outputs.curSize; ++j) {
            const Wart* w = wartAt(b->outputs, j);
            for (int k = 0; k < w->targets.curSize; ++k) {
                const Wart* t = static_cast<const Wart*>(w->targets.items[k]);
                // Wires inside the group are drawn once, from their input's side.
                if (t->owner && !(t->owner->flags & kNodeSelected)) wire(t);
            }
        }
    }
    for (const auto& [b, at] : groupStart_)
        if (blockRect(b).intersects(clip)) paintLevelBlock(p, b, o, f);
}

std::vector<QPoint> CanvasController::rubberWire() const {
    LevelFrame f = frame();
    QPoint start = connectorTip(wireStart_, options_.metrics, f);
    bool rot = connectorRotated(wireStart_);
    if (actsAsInput(wireStart_)) return flexWireRoute(wirePoint_, start, false, rot, 0, 0, 0, options_.straightWires);
    return flexWireRoute(start, wirePoint_, rot, false, 0, 0, 0, options_.straightWires);
}

void CanvasController::paint(QPaintEvent* e) {
    if (currentCompound() != shownLevel_) levelSwitched();
    QWidget* vp = view_->viewport();
    QPainter p(vp);
    PaintOptions o = screenOptions();
    const Node* level = currentCompound();
    LevelFrame f = frame();
    if (maximized_) {
        p.fillRect(e->rect(), o.resources.windowBackground);
        return;
    }
    // The picture of what stays during a drag is in screen pixels; the rest
    // is drawn in canvas pixels through the view's zoom.
    auto background = [&] {
        p.drawPixmap(e->rect(), dragBackground_,
                     QRectF(QPointF(e->rect().topLeft()) * dragBackground_.devicePixelRatio(),
                            QSizeF(e->rect().size()) * dragBackground_.devicePixelRatio()));
        p.scale(zoom_, zoom_);
    };
    o.clip = toModelRect(e->rect());
    if (gesture_ == Gesture::BlockDrag && dragBlock_ && !dragBackground_.isNull()) {
        background();
        // The dragged block's wires in the rubber pen, then the block.
        auto rubber = [&](const Wart* in) {
            std::vector<QPoint> pts = routeNow(in);
            if (pts.size() < 2) return;
            bool vec = (in->flags & kWartVector) || (in->source && (in->source->flags & kWartVector));
            p.setPen(vec ? o.resources.vectorRubberPen : o.resources.rubberPen);
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        };
        const Node* b = dragBlock_;
        if (b->control) rubber(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) rubber(wartAt(b->inputs, j));
        for (int j = 0; j < b->outputs.curSize; ++j) {
            const Wart* w = wartAt(b->outputs, j);
            for (int k = 0; k < w->targets.curSize; ++k) rubber(static_cast<const Wart*>(w->targets.items[k]));
        }
        QRect r = blockRect(b);
        if (!hasChildWidget(b->kind) || b->kind == kKindSlider) {
            p.fillRect(r, o.resources.windowBackground);
            p.save();
            p.translate(r.topLeft());
            paintBlockFace(p, b, o);
            p.restore();
        }
        paintBlockConnectors(p, b, o, f);
        return;
    }
    o.selectedWire = selectedWire();
    if (gesture_ == Gesture::GroupDrag && !dragBackground_.isNull()) {
        background();
        paintMovingGroup(p, o, f);
        return;
    }
    o.hideSelected = gesture_ == Gesture::GroupDrag;
    p.scale(zoom_, zoom_);
    paintLevel(p, level, o, modelViewport());
    // Overlays: the rubber wire, the band, outlines.
    if (gesture_ == Gesture::WireDrag && wireStart_) {
        std::vector<QPoint> pts = rubberWire();
        bool vec = wireStart_->flags & kWartVector;
        p.setPen(vec ? o.resources.vectorRubberPen : o.resources.rubberPen);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    } else if (gesture_ == Gesture::RubberBand) {
        p.setPen(o.resources.rubberPen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(bandFrom(anchor_, pointer_));
    } else if (gesture_ == Gesture::Placing) {
        p.setPen(o.resources.rubberPen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(outline_.translated(pointer_));
    }
}

}  // namespace dvx::ui
