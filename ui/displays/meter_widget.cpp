/*
 * Paints the meters of a block into an off-screen picture and then keeps that picture current with
 * small partial drawings. meterGeometry works out the pixel layout for both paintMeter and
 * MeterWidget::refresh, so an update lands on the same pixels as the full drawing. The link
 * between them is each entry's previous value: it must be the value now visible in the picture,
 * because refresh erases or extends from there. Changes of style, size or a pending redraw go
 * through fullDrawing instead, and paintEvent copies the finished picture to the window.
 */
#include "ui/displays/meter_widget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

#include "blocks/meter_record.h"
#include "blocks/plot_axis.h"
#include "model/node.h"
#include "ui/displays/plot_widget.h"

namespace dvx::ui {

namespace {

QString label(double v) { return QString::fromStdString(floatToString(v)); }

QColor textColour(const DisplayStyle& s) { return s.resources.colour ? s.resources.text : QColor(Qt::black); }

// The drawing area below the title line a single surface carries.
QRect faceArea(const Node* block, QRect rect, const DisplayStyle& style) {
    (void)block;
    // The title takes one and a quarter text lines: with a character height of 16 the face starts
    // 20 pixels lower.
    if (style.singleSurface) rect.setTop(rect.top() + 5 * style.metrics.charHeight / 4);
    return rect;
}

// std::clamp requires its low bound not to exceed the high one, so equal or reversed bounds skip
// it and give the lower bound, which places the needle or bar at the start of its scale.
double clampedValue(const MeterEntry& m, double v) {
    if (m.upper > m.lower) return std::clamp(v, m.lower, m.upper);
    return m.lower;
}

// Full and partial drawing both take the needle pen from here; exclusive-or erases a needle only
// when it is redrawn with the same width and colour.
QPen needlePen(const DisplayStyle& style) {
    QPen pen = style.resources.rubberPen;
    pen.setWidth(std::max(1, pen.width()));
    return pen;
}

}  // namespace

MeterGeometry meterGeometry(const Node* block, int i, QRect rect, const DisplayStyle& style) {
    MeterGeometry g;
    const MeterRecord* r = meterRecord(block);
    if (!r) return g;
    const int n = meterCount(block);
    const QRect area = faceArea(block, rect, style);
    // Integer division can leave a few pixels unused at the right: 200 pixels for three meters
    // give columns of 66 and 2 left over. Callers in this code pass i below meterCount, so n is at
    // least 1 there.
    const int a = std::max(1, area.width() / n);
    g.column = QRect(area.left() + a * i, area.top(), a, area.height());
    const MeterEntry& m = r->meters[i];
    const int cw = style.metrics.charWidth, ch = style.metrics.charHeight;
    QFontMetrics fm(style.font);
    const int ticks = tickCount(m.lower, m.upper);
    if (r->style == kMeterGauge) {
        int widest = 0;
        for (int j = 0; j <= ticks; ++j)
            widest = std::max(widest, fm.horizontalAdvance(label(tickValue(m.lower, m.upper, j, ticks, 0))));
        // With no tick intervals paintMeter labels the scale with the lower bound, so that text is
        // measured as well.
        widest = std::max(widest, fm.horizontalAdvance(label(m.lower)));
        const double half = widest / 2.0;
        // Labels are centred on their ticks, so half the widest one must fit beyond each end of
        // the scale. For a column of 200 pixels, a widest label of 30 and a character width of 8,
        // the scale starts 19 pixels in and is 162 long; bounds 0 to 10 then give 16.2 pixels per
        // unit.
        g.x0 = g.column.left() + half + cw / 2.0;
        g.length = std::max(1.0, a - 2 * half - cw);
        // Equal bounds would divide by zero. The fallback of 1 has no effect on the needle, since
        // clampedValue then returns the lower bound and the offset is 0.
        g.scale = m.upper != m.lower ? g.length / (m.upper - m.lower) : 1.0;
        g.scaleY = g.column.top() + 3 * ch;
        g.pivot = QPointF(g.x0 + g.length / 2, g.column.bottom() - ch);
    } else {
        // Room for the axis label, which paintMeter draws rotated along the left side of the
        // column.
        const int labelColumn = 3 * ch / 2;
        int widest = 0;
        for (int j = 0; j <= ticks; ++j)
            widest = std::max(widest, fm.horizontalAdvance(label(m.upper - j * (m.upper - m.lower) / std::max(ticks, 1))));
        const int left = g.column.left() + labelColumn + widest + cw;
        const int top = g.column.top() + ch / 2;
        const int bottom = g.column.bottom() - ch;
        // A QRect built from two points includes both corners, so the height is bottom - top + 1.
        // The max calls keep the bar at least 3 pixels wide and high in a tiny window.
        g.bar = QRect(QPoint(left, top), QPoint(std::max(left + 2, g.column.right() - cw), std::max(top + 2, bottom)));
        g.scale = m.upper != m.lower ? g.bar.height() / (m.upper - m.lower) : 1.0;
    }
    return g;
}

// The tip slides along the straight scale line instead of following an arc, so the needle's length
// changes with the value. The block must have a record.
QPointF needleTip(const Node* block, int i, const MeterGeometry& g, double value) {
    const MeterEntry& m = meterRecord(block)->meters[i];
    return {g.x0 + (clampedValue(m, value) - m.lower) * g.scale, static_cast<double>(g.scaleY)};
}

int barTop(const Node* block, int i, const MeterGeometry& g, double value) {
    const MeterEntry& m = meterRecord(block)->meters[i];
    // QRect::bottom() is the last row inside the bar, so the base line is one below it. For a bar
    // with top 10, height 100 and bounds 0 to 50, the scale is 2 and value 20 gives 110 - 40 = 70,
    // which fills rows 70 to 109. The lower bound gives 110, an empty bar, and the upper bound
    // gives 10. Adding 0.5 rounds to the nearest pixel, as the offset is not negative.
    return g.bar.bottom() + 1 - static_cast<int>((clampedValue(m, value) - m.lower) * g.scale + 0.5);
}

// Besides drawing, this writes to the record: position, scale and previous of each meter, and the
// pending-redraw flag, although the node is passed as const.
void paintMeter(QPainter& p, const Node* block, QRect rect, const DisplayStyle& style) {
    MeterRecord* r = meterRecord(block);
    if (!r) return;
    const int cw = style.metrics.charWidth, ch = style.metrics.charHeight;
    QFontMetrics fm(style.font);
    p.save();
    p.fillRect(rect, style.resources.plotBackground);
    p.setFont(style.font);
    const QColor text = textColour(style);
    if (style.singleSurface) {
        p.setPen(text);
        p.drawText(QRect(rect.left(), rect.top(), rect.width(), ch), Qt::AlignHCenter, QString::fromLatin1(meterTitle(block)));
    }
    const int n = meterCount(block);
    for (int i = 0; i < n; ++i) {
        MeterEntry& m = r->meters[i];
        const MeterGeometry g = meterGeometry(block, i, rect, style);
        const int ticks = tickCount(m.lower, m.upper);
        if (i > 0) {
            p.setPen(Qt::black);
            p.drawLine(g.column.left(), g.column.top(), g.column.left(), g.column.bottom());
        }
        // There are four port brushes in use, so the fifth meter starts again with the first.
        const QBrush port = style.resources.portBrushes[i & 3];
        if (r->style == kMeterGauge) {
            p.setPen(text);
            const QString axis = QString::fromLatin1(m.label);
            p.drawText(static_cast<int>(g.x0 + g.length / 2 - fm.horizontalAdvance(axis) / 2.0),
                       g.column.top() + ch / 4 + fm.ascent(), axis);
            p.drawLine(QPointF(g.x0, g.scaleY), QPointF(g.x0 + g.length, g.scaleY));
            double lastEnd = -1e9;
            for (int j = 0; j <= ticks; ++j) {
                const double x = ticks > 0 ? g.x0 + g.length * j / ticks : g.x0;
                p.drawLine(QPointF(x, g.scaleY), QPointF(x, g.scaleY - ch / 3.0));
                const double v = ticks > 0 ? tickValue(m.lower, m.upper, j, ticks, 0) : m.lower;
                const QString t = label(v);
                const double w = fm.horizontalAdvance(t);
                // The tick is already drawn; only a label that would touch the one before it is
                // left out. With ticks every 20 pixels and labels 30 wide, the label at 0 ends at
                // 15, the one at 20 would start at 5 and is skipped, and the one at 40 starts at
                // 25 and is drawn.
                if (x - w / 2 <= lastEnd) continue;
                p.drawText(QPointF(x - w / 2, g.scaleY - ch / 3.0 - fm.descent() - 1), t);
                lastEnd = x + w / 2;
            }
            p.setPen(Qt::black);
            p.setBrush(port);
            p.drawEllipse(g.pivot, static_cast<double>(cw), ch / 2.0);
            p.setBrush(Qt::NoBrush);
            // Exclusive-or lets refresh remove this needle by drawing it a second time, which
            // brings back the pivot and scale pixels beneath it.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(needlePen(style));
            p.drawLine(g.pivot, needleTip(block, i, g, m.value));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // For a gauge this is the left end of the scale, not the needle's tip, so refresh has
            // no need to change it when the value moves.
            m.position = static_cast<std::int16_t>(g.x0);
        } else {
            p.save();
            p.setPen(text);
            const QString axis = QString::fromLatin1(m.label);
            // After the turn by -90 degrees text runs upwards, so starting half its length below
            // the bar's centre centres it on the bar.
            p.translate(g.column.left() + cw / 4, g.bar.center().y() + fm.horizontalAdvance(axis) / 2);
            p.rotate(-90);
            p.drawText(0, fm.ascent(), axis);
            p.restore();
            p.setPen(text);
            int lastY = -100000;
            for (int j = 0; j <= ticks; ++j) {
                const double v = ticks > 0 ? m.upper - j * (m.upper - m.lower) / ticks : m.upper;
                const int y = ticks > 0 ? g.bar.top() + g.bar.height() * j / ticks : g.bar.top();
                // Unlike on the gauge, a crowded label loses its tick mark too. With a character
                // height of 16, a label at y 10 rules out one at 20 but not one at 26.
                if (y - ch / 2 < lastY + ch) continue;
                const QString t = label(v);
                p.drawText(g.bar.left() - cw / 2 - fm.horizontalAdvance(t), y - ch / 2 + fm.ascent(), t);
                p.drawLine(g.bar.left() - cw / 3, y, g.bar.left(), y);
                lastY = y - ch / 2;
            }
            const int top = barTop(block, i, g, m.value);
            p.fillRect(QRect(QPoint(g.bar.left(), top), g.bar.bottomRight()), port);
            p.setPen(text);
            // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
            // height, so the rectangle is shrunk to keep the outline inside the bar.
            p.drawRect(g.bar.adjusted(0, 0, -1, -1));
            m.position = static_cast<std::int16_t>(top);
        }
        m.scale = g.scale;
        // Records what the picture now shows; with another value here, the next refresh would draw
        // a stray needle instead of erasing this one.
        m.previous = m.value;
    }
    r->fullRedrawPending = false;
    p.restore();
}

MeterWidget::MeterWidget(Node* block, QWidget* parent) : DisplayWidget(block, parent) {
    followScreenStyle(style_);
}

void MeterWidget::setDisplayStyle(const DisplayStyle& style) {
    fixStyle();
    style_ = style;
    stale_ = true;
    update();
}

void MeterWidget::fullDrawing() {
    // A painter cannot open an empty image, so a widget of zero size still gets a picture of one
    // pixel.
    const QSize s = size().expandedTo(QSize(1, 1));
    if (picture_.size() != s) picture_ = QImage(s, QImage::Format_RGB32);
    QPainter p(&picture_);
    paintMeter(p, block_, QRect(QPoint(0, 0), s), style_);
    stale_ = false;
}

bool MeterWidget::refresh() {
    MeterRecord* r = meterRecord(block_);
    if (!r) return false;
    if (followScreenStyle(style_)) stale_ = true;
    if (stale_ || r->fullRedrawPending || picture_.size() != size().expandedTo(QSize(1, 1))) {
        fullDrawing();
        update();
        return true;
    }
    bool drawn = false;
    QPainter p(&picture_);
    const QRect rect(QPoint(0, 0), picture_.size());
    for (int i = 0; i < meterCount(block_); ++i) {
        MeterEntry& m = r->meters[i];
        // A change beyond the bounds still counts as drawn: from 12 to 15 with an upper bound of
        // 10, the needle is erased and drawn again in the same place.
        if (m.value == m.previous) continue;
        // The layout comes from the record as it is now, so a change of bounds, style or meter
        // count needs a full drawing first; otherwise the old needle or bar top would be looked
        // for in the wrong place.
        const MeterGeometry g = meterGeometry(block_, i, rect, style_);
        if (r->style == kMeterGauge) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(needlePen(style_));
            p.drawLine(g.pivot, needleTip(block_, i, g, m.previous));   // erases the old needle
            p.drawLine(g.pivot, needleTip(block_, i, g, m.value));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            // Pixel rows count downwards, so a smaller top means a rising bar. Going from 70 to 60
            // fills rows 60 to 69 with the port brush; going back clears the same rows, but leaves
            // the bar's left and right edge columns alone.
            const int from = barTop(block_, i, g, m.previous), to = barTop(block_, i, g, m.value);
            if (to < from)
                p.fillRect(QRect(g.bar.left(), to, g.bar.width() - 1, from - to), style_.resources.portBrushes[i & 3]);
            else if (to > from)
                p.fillRect(QRect(g.bar.left() + 1, from, g.bar.width() - 2, to - from), style_.resources.plotBackground);
            m.position = static_cast<std::int16_t>(to);
        }
        m.previous = m.value;
        update(g.column);
        drawn = true;
    }
    return drawn;
}

void MeterWidget::paintEvent(QPaintEvent*) {
    if (followScreenStyle(style_)) stale_ = true;
    // A paint event can come before the first refresh, so the picture may have to be made here.
    if (stale_ || picture_.isNull()) fullDrawing();
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void MeterWidget::resizeEvent(QResizeEvent*) {
    // Only marked here, so several resizes in a row cost one full drawing at the next paint or
    // refresh.
    stale_ = true;
    update();
}

}  // namespace dvx::ui
