/*
 * Runs a wire from a fixed connector, start_, to a loose end, point_, and turns the release into a
 * connection or a beep. begin may first take an existing wire off an input; start_ is then the
 * wire's source and unwired_ remembers the input. The rubber wire is computed afresh from these
 * fields for repainting and drawing, so they must be set before either.
 */
#include "ui/canvas/gestures/wire_drag.h"

#include <QPainter>
#include <QWidget>

#include "model/edits/wire_edits.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

// Wires a drag makes or takes off during a run are not refused: no block,
// connector or signal storage goes with them.

namespace {
// Each point becomes a 9 by 9 box, so (10, 10) covers 6 to 14 both ways. The union also contains
// the straight segments between the points; an empty list gives a null rectangle, which adds
// nothing to a union.
QRect around(const std::vector<QPoint>& pts) {
    QRect r;
    for (const QPoint& q : pts) r |= QRect(q - QPoint(4, 4), QSize(9, 9));
    return r;
}
}  // namespace

void WireDrag::begin(Wart* c, QPoint p) {
    const LevelFrame f = c_.frame();
    const CanvasMetrics& m = c_.metrics();
    point_ = p;
    unwired_ = nullptr;
    if (actsAsInput(c) && c->source) {
        Wart* source = c->source;
        // The old route is measured before the edit, while the input still has its source.
        const QRect old = around(wireRoute(c, m, f, c_.options().straightWires));
        auto unwire = std::make_shared<Unwire>(c);
        unwire->refusedDuringRun = false;
        applyEdit(unwire);
        c_.markModified();
        start_ = source;
        // The loose end starts at the input's tip, not at the press, so the rubber wire begins
        // where the old wire ended.
        point_ = connectorTip(c, m, f);
        unwired_ = c;
        c_.updateModel(old);
    } else {
        start_ = c;
    }
    c_.capturePointer();
    c_.viewport()->update();
}

void WireDrag::move(QPoint p) {
    const QRect before = around(rubberWire());
    point_ = p;
    c_.updateModel(before | around(rubberWire()));
}

bool WireDrag::release(QPoint p) {
    const CanvasMetrics& m = c_.metrics();
    Wart* target = c_.connectorAt(p);
    // The start itself and the input just unwired do not count as direct hits; the search below
    // then looks for the nearest connector of the opposite direction within the auto-connect
    // radius.
    if (target == start_ || target == unwired_) target = nullptr;
    if (!target) {
        bool wantInputs = !actsAsInput(start_);
        target = nearestConnector(p, wantInputs, false, start_->owner, wantInputs,
                                  autoConnectRadius(viewSettings().cxRadius, m), m, c_.frame(), unwired_);
    }
    setDiagramModified(true);
    if (target) {
        auto connect = std::make_shared<ConnectWires>(start_, target);
        connect->refusedDuringRun = false;
        applyEdit(connect);
    } else {
        host().beep();
        // A wire taken off an input and dropped nowhere is an unwiring.
        commitEdit("Unwire");
    }
    c_.editDone();
    c_.viewport()->update();
    return true;
}

bool WireDrag::press(QPoint) {
    c_.releasePointer();
    c_.viewport()->update();
    return true;
}

std::vector<QPoint> WireDrag::rubberWire() const {
    const LevelFrame f = c_.frame();
    const bool straight = c_.options().straightWires;
    QPoint tip = connectorTip(start_, c_.metrics(), f);
    bool rot = connectorRotated(start_);
    // The route is built from the output end to the input end, so a wire started at an input has
    // the pointer as its first point.
    if (actsAsInput(start_)) return flexWireRoute(point_, tip, false, rot, 0, 0, 0, straight);
    return flexWireRoute(tip, point_, rot, false, 0, 0, 0, straight);
}

void WireDrag::paintOverlay(QPainter& p, const PaintOptions& o) const {
    std::vector<QPoint> pts = rubberWire();
    bool vec = start_->flags & kWartVector;
    p.setPen(vec ? o.resources.vectorRubberPen : o.resources.rubberPen);
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

}  // namespace dvx::ui
