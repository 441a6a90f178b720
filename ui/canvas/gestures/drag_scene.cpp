/*
 * Splits a drag into work done once and work done at each step. The constructor captures the
 * staying blocks in still_ and renderBackground paints the picture; paintBackground then copies
 * damaged strips of it, while movingRoute leads wires around still_ and the moving rectangles. The
 * picture keeps the zoom it was painted with, so its owner has to drop it when the zoom changes.
 */
#include "ui/canvas/gestures/drag_scene.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "model/model_state.h"
#include "model/tree.h"
#include "ui/canvas/canvas_controller.h"

namespace dvx::ui {

DragScene::DragScene(CanvasController& c, const Node* moving, bool selectedMove)
    : c_(c), still_(currentCompound(), c.metrics(), c.frame(), moving, selectedMove) {}

void DragScene::renderBackground(const Node* dragged, bool hideSelected) {
    QWidget* vp = c_.viewport();
    qreal dpr = vp->devicePixelRatioF();
    // Sized in device pixels: a viewport of 800 by 600 at ratio 1.5 gives 1200 by 900.
    background_ = QPixmap(vp->size() * dpr);
    background_.setDevicePixelRatio(dpr);
    QPainter p(&background_);
    p.scale(c_.zoomFactor(), c_.zoomFactor());
    PaintOptions o = c_.screenOptions();
    o.draggedBlock = dragged;
    o.hideSelected = hideSelected;
    o.selectedWire = c_.selectedWire();
    paintLevel(p, currentCompound(), o, c_.modelViewport());
}

void DragScene::paintBackground(QPainter& p, const QPaintEvent* e, double zoom) const {
    p.drawPixmap(e->rect(), background_,
                 QRectF(QPointF(e->rect().topLeft()) * background_.devicePixelRatio(),
                        QSizeF(e->rect().size()) * background_.devicePixelRatio()));
    p.scale(zoom, zoom);
}

std::vector<QPoint> DragScene::movingRoute(const Wart* in, QPoint at, const std::vector<QRect>& moving) const {
    // The cache compares only `at`, not `moving`, so the rectangles passed must move together with
    // that corner.
    auto it = routes_.find(in);
    if (it != routes_.end() && it->second.at == at) return it->second.pts;
    std::vector<QPoint> pts =
        routeAroundBlocks(in, c_.metrics(), c_.frame(), c_.options().straightWires, still_, moving);
    routes_[in] = Route{at, pts};
    return pts;
}

}  // namespace dvx::ui
