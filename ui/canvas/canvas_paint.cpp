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
#include <optional>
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
#include "ui/canvas/gestures/canvas_gesture.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

// ---------------------------------------------------------------- painting

std::vector<QPoint> CanvasController::routeNow(const Wart* in) const {
    // The running gesture is asked first. An empty optional means it has no say and the ordinary
    // route is used, while an empty vector is an answer: this wire has no points now.
    if (active_)
        if (std::optional<std::vector<QPoint>> r = active_->route(in)) return *std::move(r);
    return wireRoute(in, options_.metrics, frame(), options_.straightWires);
}

// Bounding rectangle of a block and the wires at its connectors, taken along the routes in force
// now. Each route point adds a 9 by 9 square, so (100, 50) adds 96..104 by 46..54. The union is
// one rectangle, so it also covers the straight pieces between the points.
QRect CanvasController::wireArea(const Node* b) const {
    QRect area = blockRect(b).adjusted(-2, -2, 2, 2);
    auto add = [&](const Wart* in) {
        std::vector<QPoint> pts = routeNow(in);
        for (const QPoint& q : pts) area |= QRect(q - QPoint(4, 4), QSize(9, 9));
    };
    if (b->control) add(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) add(wartAt(b->inputs, j));
    // A route is looked up by its input end, so an output's wires are reached through the inputs
    // in its targets.
    for (int j = 0; j < b->outputs.curSize; ++j) {
        const Wart* o = wartAt(b->outputs, j);
        for (int k = 0; k < o->targets.curSize; ++k) add(static_cast<const Wart*>(o->targets.items[k]));
    }
    return area;
}

void CanvasController::paint(QPaintEvent* e) {
    // Catches a level change not yet taken over here, before anything is drawn from the new
    // level's blocks.
    if (currentCompound() != shownLevel_) levelSwitched();
    QPainter p(view_->viewport());
    PaintOptions o = screenOptions();
    const Node* level = currentCompound();
    if (maximized_) {
        p.fillRect(e->rect(), o.resources.windowBackground);
        return;
    }
    // A drag paints the moving part over its picture of what stays (in
    // screen pixels); the rest is drawn in canvas pixels through the zoom.
    o.clip = toModelRect(e->rect());
    o.selectedWire = selectedWire();
    // Runs before the painter is scaled, so a gesture that paints everything itself works in
    // screen pixels. If it declines, adjust() may still change the options, which must happen
    // before paintLevel reads them.
    if (active_ && active_->paintInstead(p, o, e)) return;
    if (active_) active_->adjust(o);
    p.scale(zoom_, zoom_);
    paintLevel(p, level, o, modelViewport());
    // Overlays: the rubber wire, the band, outlines.
    if (active_) active_->paintOverlay(p, o);
}

}  // namespace dvx::ui
