/*
 * Paints the plot into a pixmap and copies that to the window, laying the crosshair or zoom
 * rectangle and the readout over the copy, so pointer moves leave the picture alone. refresh()
 * either repaints the pixmap or adds samples to it, using the geometry_ left by the last full
 * drawing; the pointer code uses the same geometry_ to turn pixels into values. mode_ decides what
 * a pointer event means, and a zoom writes new bounds into the record and asks for a full drawing.
 */
#include "ui/displays/plot_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <cmath>

#include "blocks/plot_axis.h"
#include "blocks/plot_record.h"

namespace dvx::ui {

PlotWidget::PlotWidget(Node* block, QWidget* parent) : DisplayWidget(block, parent) {
    followScreenStyle(style_);
    setFocusPolicy(Qt::ClickFocus);
}

void PlotWidget::setDisplayStyle(const DisplayStyle& style) {
    fixStyle();
    style_ = style;
    invalidatePicture();
}

// Marks the picture only; whichever of refresh() and paintEvent() comes first does the drawing.
void PlotWidget::invalidatePicture() {
    pictureStale_ = true;
    update();
}

void PlotWidget::fullDrawing() {
    // A pixmap of zero size is null and cannot be painted on, so a collapsed widget still gets one
    // pixel.
    const QSize s = size().expandedTo(QSize(1, 1));
    if (picture_.size() != s) picture_ = QPixmap(s);
    QPainter p(&picture_);
    geometry_ = paintPlot(p, block_, QRect(QPoint(0, 0), s), style_);
    // Cleared here rather than in refresh(), so a drawing started by a paint event or a gesture
    // also answers the record's request.
    if (PlotRecord* r = plotRecord(block_)) {
        r->fullRedrawPending = false;
        r->displayFlags |= kPlotDrawn;
    }
    pictureStale_ = false;
}

bool PlotWidget::refresh() {
    PlotRecord* r = plotRecord(block_);
    if (!r) return false;
    if (followScreenStyle(style_)) pictureStale_ = true;
    // The size is clamped as in fullDrawing(); otherwise a widget of zero size would differ from
    // its 1 x 1 picture and be redrawn at each call.
    if (pictureStale_ || r->fullRedrawPending || picture_.size() != size().expandedTo(QSize(1, 1))) {
        fullDrawing();
        update();
        return true;
    }
    bool fresh = false;
    for (int t = 0; t < kPlotTraces; ++t) fresh |= r->traces[t].samples.curSize > r->drawnCount[t];
    if (!fresh) return false;
    QPainter p(&picture_);
    paintNewSamples(p, block_, geometry_, style_);
    p.end();
    // Repaints four pixels beyond the border on each side. With left 50 and width 200, right() is
    // 249 and the border 250, so the region runs from 46 to 254.
    update(geometry_.area.adjusted(-4, -4, 5, 5));
    return true;
}

void PlotWidget::paintEvent(QPaintEvent*) {
    if (followScreenStyle(style_)) pictureStale_ = true;
    // The record's fullRedrawPending is not looked at here: until refresh() runs, a paint shows
    // the picture as it stands.
    if (pictureStale_ || picture_.isNull()) fullDrawing();
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    if (mode_ == PointerMode::none) return;
    const QRect a = geometry_.area;
    QPen pen(style_.resources.colour ? QColor(255, 0, 255) : QColor(Qt::black));
    pen.setWidth(0);
    p.setPen(pen);
    if (mode_ == PointerMode::readout) {
        // Border to border: the border runs one pixel past right() and bottom().
        const int right = a.left() + a.width(), bottom = a.top() + a.height();
        // The lines stop at the border when the pointer leaves the plot; pointer_ itself keeps the
        // raw position.
        const QPoint c(std::clamp(pointer_.x(), a.left(), right), std::clamp(pointer_.y(), a.top(), bottom));
        p.drawLine(a.left(), c.y(), right, c.y());
        p.drawLine(c.x(), a.top(), c.x(), bottom);
    } else {
        p.setBrush(Qt::NoBrush);
        // normalized() allows a drag upwards or to the left.
        p.drawRect(QRect(anchor_, pointer_).normalized());
    }
    if (!readout_.isEmpty()) {
        p.setFont(style_.font);
        QFontMetrics fm(style_.font);
        const QRect box(0, height() - fm.height(), fm.horizontalAdvance(readout_) + style_.metrics.charWidth, fm.height());
        p.fillRect(box, QColor(0, 255, 255));
        p.setPen(Qt::black);
        p.drawText(box.left() + style_.metrics.charWidth / 2, box.top() + fm.ascent(), readout_);
    }
}

void PlotWidget::resizeEvent(QResizeEvent*) { invalidatePicture(); }

void PlotWidget::startReadout() {
    PlotRecord* r = plotRecord(block_);
    if (!r) return;
    // Pointer positions are converted through geometry_, which must match the current size and
    // style first.
    if (pictureStale_) fullDrawing();
    mode_ = PointerMode::readout;
    r->displayFlags |= kPlotCaptured;
    setMouseTracking(true);
    // The grab brings moves from outside the widget too; endPointerMode() must release it.
    grabMouse();
    pointerMove(mapFromGlobal(QCursor::pos()));
}

void PlotWidget::endPointerMode() {
    if (PlotRecord* r = plotRecord(block_)) {
        r->displayFlags &= static_cast<std::uint8_t>(~kPlotCaptured);
        r->pointerX = r->pointerY = 0;
    }
    if (mode_ != PointerMode::none) releaseMouse();
    mode_ = PointerMode::none;
    setMouseTracking(false);
    readout_.clear();
    update();
}

void PlotWidget::pointerPress(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    PlotRecord* r = plotRecord(block_);
    if (!r) return;
    if (mode_ != PointerMode::none) {
        // A press during readout or zoom abandons it.
        endPointerMode();
        return;
    }
    if (!(modifiers & Qt::ControlModifier)) return;
    if (button == Qt::LeftButton && !r->strip) {
        if (pictureStale_) fullDrawing();
        // Bounds are saved only when not yet zoomed, so after several zooms in a row restoreZoom()
        // returns to the bounds before the first.
        if (!(r->styleFlags & kPlotZoomed)) {
            r->savedX = r->x;
            r->savedY = r->y;
        }
        r->styleFlags |= kPlotZoomed;
        r->displayFlags |= kPlotCaptured;
        mode_ = PointerMode::zoom;
        anchor_ = pointer_ = at;
        const QPointF u = geometry_.toUnits(at);
        r->anchorX = static_cast<std::int16_t>(u.x());
        r->anchorY = static_cast<std::int16_t>(u.y());
        readout_ = readoutText(block_, geometry_, u);
        grabMouse();
        update();
    } else if (button == Qt::RightButton && (r->styleFlags & kPlotZoomed)) {
        restoreZoom();
    }
}

void PlotWidget::pointerMove(QPoint at) {
    if (mode_ == PointerMode::none) return;
    pointer_ = at;
    const QPointF u = geometry_.toUnits(at);
    if (PlotRecord* r = plotRecord(block_)) {
        r->pointerX = static_cast<std::int16_t>(at.x());
        r->pointerY = static_cast<std::int16_t>(at.y());
    }
    readout_ = readoutText(block_, geometry_, u);
    update();
}

void PlotWidget::pointerRelease(QPoint at, Qt::MouseButton button) {
    if (mode_ == PointerMode::zoom && button == Qt::LeftButton) applyZoom(at);
}

void PlotWidget::pointerDoubleClick(QPoint) {
    PlotRecord* r = plotRecord(block_);
    if (r && (r->styleFlags & kPlotZoomed))
        restoreZoom();
    else
        emit setupRequested(block_);
}

// Turns the two drag corners into values and makes them the new bounds. Both conversions must
// precede refresh(), whose full drawing replaces geometry_.
void PlotWidget::applyZoom(QPoint release) {
    PlotRecord* r = plotRecord(block_);
    const QPointF a = geometry_.toUnits(anchor_), b = geometry_.toUnits(release);
    auto value = [](const AxisMap& axis, double u) {
        const double v = axis.valueAt(u);
        // A log axis yields an exponent: 2 becomes the bound 100.
        return axis.log ? std::pow(10.0, v) : v;
    };
    r->x = {value(geometry_.x, a.x()), value(geometry_.x, b.x()), 0};
    r->y = {value(geometry_.y, a.y()), value(geometry_.y, b.y()), 0};
    rescaleBounds(r->x, geometry_.x.log);
    rescaleBounds(r->y, geometry_.y.log);
    endPointerMode();
    r->fullRedrawPending = true;
    refresh();
}

void PlotWidget::restoreZoom() {
    PlotRecord* r = plotRecord(block_);
    r->x = r->savedX;
    r->y = r->savedY;
    r->styleFlags &= static_cast<std::uint8_t>(~kPlotZoomed);
    r->fullRedrawPending = true;
    refresh();
}

void PlotWidget::mousePressEvent(QMouseEvent* e) { pointerPress(e->position().toPoint(), e->button(), e->modifiers()); }
void PlotWidget::mouseMoveEvent(QMouseEvent* e) { pointerMove(e->position().toPoint()); }
void PlotWidget::mouseReleaseEvent(QMouseEvent* e) { pointerRelease(e->position().toPoint(), e->button()); }
void PlotWidget::mouseDoubleClickEvent(QMouseEvent* e) { pointerDoubleClick(e->position().toPoint()); }

}  // namespace dvx::ui
