/*
 * Draws a plot or strip chart record and reads values back from it. paintPlot() lays out titles,
 * labels and axes, builds the PlotGeometry from two AxisMap objects and draws the kept runs; a
 * sample goes from value to plot units (AxisMap::units) and from there to pixels
 * (PlotGeometry::toPixel). The returned geometry is what paintNewSamples() needs to add later
 * samples to the same picture and what readoutText() needs to turn a position into values. The
 * record's drawnCount carries over how many samples are already drawn, so paintPlot() must come
 * first.
 */
#include "ui/displays/plot_painter.h"
#include "ui/displays/column_reducer.h"

#include <QFontMetrics>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "blocks/plot_axis.h"
#include "model/node.h"

namespace dvx::ui {

namespace {

// Half sizes in plot units, so markers grow with the plot: across an area of 1024 pixels 150 units
// are 150 * 1024 / 20480 = 7.5 pixels.
constexpr double kMarkerSquare = 150;
constexpr double kMarkerDiamond = 210;

bool isLogX(const PlotRecord& r) { return (r.displayFlags & kPlotLogX) && !(r.displayFlags & kPlotRootLocus); }
bool isLogY(const PlotRecord& r) { return (r.displayFlags & kPlotLogY) != 0; }
bool isDecibel(const PlotRecord& r) { return (r.styleFlags & kPlotDecibelY) != 0; }

QFont smallFont(const QFont& f) {
    QFont s = f;
    // Only one of the two sizes is set in a QFont, and pixelSize() is -1 for a font given in
    // points. 11 pixels become 8.
    if (f.pixelSize() > 0)
        s.setPixelSize(std::max(1, static_cast<int>(f.pixelSize() * 0.75)));
    else
        s.setPointSizeF(f.pointSizeF() * 0.75);
    return s;
}

// Width of a tick label.
int labelWidth(const QFont& font, double value, bool log, bool decibel) {
    // Has to add up the same parts as drawLabel() draws, because paintPlot() sets the left margin
    // and the label spacing from it.
    QFontMetrics fm(font);
    if (log && !decibel) return fm.horizontalAdvance("10") + QFontMetrics(smallFont(font)).horizontalAdvance(tickText(value, true, false));
    return fm.horizontalAdvance(tickText(value, log, decibel));
}

// Draws a tick label with its top-left corner at `at`; returns its width.
int drawLabel(QPainter& p, QPoint at, double value, bool log, bool decibel, const DisplayStyle& style) {
    QFontMetrics fm(style.font);
    if (log && !decibel) {
        p.setFont(style.font);
        p.drawText(at.x(), at.y() + fm.ascent(), "10");
        const int w = fm.horizontalAdvance("10");
        const QFont small = smallFont(style.font);
        p.setFont(small);
        const QString e = tickText(value, true, false);
        p.drawText(at.x() + w, at.y() + fm.ascent() - style.metrics.charHeight / 4, e);
        p.setFont(style.font);
        return w + QFontMetrics(small).horizontalAdvance(e);
    }
    p.setFont(style.font);
    const QString t = tickText(value, log, decibel);
    p.drawText(at.x(), at.y() + fm.ascent(), t);
    return fm.horizontalAdvance(t);
}

// The values of the labels of an axis: n + 1 of them, counting up from the
// lower value (log axes: the exponents).
std::vector<double> axisLabels(const AxisMap& axis, int n) {
    std::vector<double> v;
    const double lo = axis.log ? axis.lowUnit : axis.bounds.lower;
    // On a log axis the labels span n whole decades from lowUnit, so -2 with n = 4 runs up to 2,
    // whatever the upper bound itself is.
    const double hi = axis.log ? axis.lowUnit + n : axis.bounds.upper;
    double previous = 0;
    for (int k = 0; k <= n; ++k) {
        previous = tickValue(lo, hi, k, n, previous);
        v.push_back(previous);
    }
    return v;
}

int intervals(const AxisMap& axis) {
    return axis.log ? logDecades(axis.bounds) : tickCount(axis.bounds.lower, axis.bounds.upper);
}

QColor textColour(const DisplayStyle& s) { return s.resources.colour ? s.resources.text : QColor(Qt::black); }

QPen gridPen(const DisplayStyle& s) {
    QPen pen(s.resources.colour ? QColor(0, 0, 255) : QColor(Qt::black));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    return pen;
}

QPen tracePen(const DisplayStyle& s, int t) {
    QPen pen = s.resources.tracePens[t & 3];
    pen.setCosmetic(true);
    return pen;
}

// The x value of sample i of trace t in run `slot`.
struct TraceSource {
    const PlotRecord& r;
    bool xy;
    int xTrace;
    // Time between samples; sourceOf() leaves it 0 and the caller sets it for each run before
    // drawRun().
    double delta;
};

// Appends the pixel of sample i to `points` (false when it has none).
bool samplePoint(const TraceSource& src, const PlotGeometry& g, const DList& ys, const DList* xs, std::int32_t i,
                 QPointF& out) {
    double x;
    if (src.xy) {
        if (!xs || i >= xs->curSize) return false;
        x = xs->items[i];
    } else {
        x = src.r.firstTime + i * src.delta;
    }
    out = g.toPixel(g.x.units(x), g.y.units(ys.items[i]));
    return true;
}


// Draws samples [from, to) of one run of trace t in the record's line style,
// with markers every m-th sample (m <= 0: none).
void drawRun(QPainter& p, const TraceSource& src, const PlotGeometry& g, const DisplayStyle& style, int t,
             const DList& ys, const DList* xs, std::int32_t from, std::int32_t to, std::int32_t m) {
    // paintPlot() passes a negative start when the axis begins before the first sample.
    if (from < 0) from = 0;
    to = std::min(to, ys.curSize);
    if (src.xy && xs) to = std::min(to, xs->curSize);
    if (from >= to) return;
    const int lineStyle = plotLineStyle(src.r);
    ColumnReducer pts(lineStyle == kPlotPoints);
    // Room for two points per sample (a discrete trace adds a corner) or about eight per pixel
    // column, whichever is less: 100000 samples on an area 800 wide reserve 8 * 802 + 16 = 6432.
    pts.reserve(std::min<std::size_t>(static_cast<std::size_t>(to - from) * 2, 8 * (g.area.width() + 2) + 16));
    QPointF pt, last;
    if (!src.xy && lineStyle == kPlotLines && !g.x.log) {
        // Lines against linear time, the common case while a run records:
        // the pixels of samplePoint() and toPixel() computed in one loop.
        const double left = g.area.left(), bottom = g.area.top() + g.area.height();
        const double w = g.area.width(), h = g.area.height();
        const double xLow = g.x.lowUnit, xScale = g.x.scale;
        const double yLow = g.y.lowUnit, yScale = g.y.scale;
        const bool yLog = g.y.log;
        const double* values = ys.items;
        for (std::int32_t i = from; i < to; ++i) {
            // Keep these steps equal to AxisMap::units() and toPixel(), clamping and NaN included,
            // or a sample would land elsewhere here than in the other line styles and the markers.
            double u = (src.r.firstTime + i * src.delta - xLow) * xScale;
            if (!(u >= 0)) u = 0;
            if (u > kPlotUnits) u = kPlotUnits;
            double y = values[i];
            if (yLog) y = y > 0 ? std::log10(y) : yLow;
            double v = (y - yLow) * yScale;
            if (!(v >= 0)) v = 0;
            if (v > kPlotUnits) v = kPlotUnits;
            pts.add(QPointF(left + u * w / kPlotUnits, bottom - v * h / kPlotUnits));
        }
    } else {
        bool haveLast = false;
        for (std::int32_t i = from; i < to; ++i) {
            if (!samplePoint(src, g, ys, xs, i, pt)) continue;
            // The corner of the staircase: from (10, 50) to (14, 30) it adds (14, 50), so the old
            // value holds until the new sample's x.
            if (lineStyle == kPlotDiscrete && haveLast) pts.add(QPointF(pt.x(), last.y()));
            pts.add(pt);
            last = pt;
            haveLast = true;
        }
    }
    pts.finish();
    const QPen pen = tracePen(style, t);
    if (lineStyle == kPlotPoints) {
        QPen dot(style.resources.colour ? pen.color() : QColor(Qt::black));
        dot.setWidth(0);
        p.setPen(dot);
        p.drawPoints(pts.data(), static_cast<int>(pts.size()));
    } else {
        p.setPen(pen);
        // A polyline of one point draws nothing, so a lone sample is set as a dot.
        if (pts.size() == 1)
            p.drawPoint(pts[0]);
        else
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    }
    if (m > 0) {
        // Rounds up to a multiple of m: from 7 with m 5 starts at 10. Markers thus depend on the
        // sample number, not on where this piece of the run begins.
        const std::int32_t first = ((from + m - 1) / m) * m;
        for (std::int32_t i = first; i < to; i += m)
            if (samplePoint(src, g, ys, xs, i, pt)) paintMarker(p, t, pt, g, style);
    }
}

TraceSource sourceOf(const PlotRecord& r) {
    const bool xy = (r.options & kPlotXY) != 0;
    return {r, xy, r.xTrace & 3, 0};
}

}  // namespace

AxisMap AxisMap::of(Bounds b, bool log) {
    AxisMap a;
    rescaleBounds(b, log);
    a.bounds = b;
    a.log = log;
    a.scale = b.scale;
    if (log) {
        const double up = b.upper > 0 ? std::log10(b.upper) : 0.0;
        // A lower bound that has no logarithm starts the axis two decades under the upper one:
        // upper 100 gives 2 - 2 = 0, that is from 1.
        a.lowUnit = b.lower > 0 ? std::log10(b.lower) : up - 2.0;
    } else {
        a.lowUnit = b.lower;
    }
    return a;
}

double AxisMap::units(double value) const {
    double v = value;
    // Zero and negative values have no logarithm and go to the low edge. On a linear axis with
    // lower 0 and scale 2048, 2.5 gives 5120.
    if (log) v = value > 0 ? std::log10(value) : lowUnit;
    double u = (v - lowUnit) * scale;
    if (!(u >= 0)) u = 0;   // NaN too
    if (u > kPlotUnits) u = kPlotUnits;
    return u;
}

QPointF PlotGeometry::toPixel(double u, double v) const {
    // The border runs along left and top and one pixel past right() and
    // bottom() (a stroked QRect is one pixel larger than the rectangle), so
    // plot units 0 .. 20480 span from border to border on both axes.
    return {area.left() + u * area.width() / kPlotUnits, area.top() + area.height() - v * area.height() / kPlotUnits};
}

QPointF PlotGeometry::toUnits(QPoint pixel) const {
    if (area.width() <= 0 || area.height() <= 0) return {0, 0};
    // Inverse of toPixel(): 100 pixels into an area 400 wide is 5120 units; positions outside are
    // clamped to the nearest edge.
    double u = (pixel.x() - area.left()) * kPlotUnits / area.width();
    double v = (area.top() + area.height() - pixel.y()) * kPlotUnits / area.height();
    return {std::clamp(u, 0.0, kPlotUnits), std::clamp(v, 0.0, kPlotUnits)};
}

QString tickText(double value, bool log, bool decibel) {
    // Here value is the exponent, so -1 is labelled -20; tested before log because a decibel axis
    // shows no power of ten.
    if (decibel) return QString::fromStdString(floatToString(20 * value));
    if (log) return QString::number(static_cast<long long>(std::llround(value)));
    return QString::fromStdString(floatToString(value));
}

void paintMarker(QPainter& p, int trace, QPointF c, const PlotGeometry& g, const DisplayStyle& style) {
    // A separate scale for each axis, so a marker takes on the proportions of the area. In at() a
    // positive dv points up.
    const double sx = g.area.width() / kPlotUnits, sy = g.area.height() / kPlotUnits;
    auto at = [&](double du, double dv) { return QPointF(c.x() + du * sx, c.y() - dv * sy); };
    p.save();
    QPen pen = tracePen(style, trace);
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(style.resources.portBrushes[trace & 3]);
    switch (trace & 3) {
    case 0: p.drawRect(QRectF(at(-kMarkerSquare, kMarkerSquare), at(kMarkerSquare, -kMarkerSquare))); break;
    case 1:
        p.drawLine(at(-150, -150), at(170, 170));
        p.drawLine(at(-150, 150), at(170, -170));
        break;
    case 2: {
        const QPointF d[4] = {at(0, kMarkerDiamond), at(kMarkerDiamond, 0), at(0, -kMarkerDiamond),
                              at(-kMarkerDiamond, 0)};
        p.drawPolygon(d, 4);
        break;
    }
    default: {
        // dv -151 lies below the centre, so this triangle stands on its tip.
        const QPointF tri[3] = {at(0, -151), at(150, 149), at(-150, 149)};
        p.drawPolygon(tri, 3);
        break;
    }
    }
    p.restore();
}

// Works from the outside in: title lines fix the top, the cell height the bottom and the widest Y
// label the left edge; only then is the area known and can anything be placed on it. Each axis is
// drawn with ticks or grid lines, then come legend, border and, under a clip, the traces. It also
// writes to the record, although the block is const: leftEdge and drawnCount.
PlotGeometry paintPlot(QPainter& p, const Node* block, QRect rect, const DisplayStyle& style) {
    PlotGeometry g;
    auto* r = plotRecord(block);
    if (!r) return g;
    const CanvasMetrics& m = style.metrics;
    const int cw = m.charWidth, ch = m.charHeight;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect, style.resources.plotBackground);
    p.setFont(style.font);
    QFontMetrics fm(style.font);
    const QColor text = textColour(style);

    int top = rect.top();
    auto titleLine = [&](const QString& s) {
        if (s.isEmpty()) return;
        // The quarter-cell gap comes only before the first line; with cells of 16 one title puts
        // the area 4 + 20 = 24 pixels down, none leaves it at the top.
        if (top == rect.top()) top += ch / 4;
        p.setPen(text);
        p.drawText(QRect(rect.left(), top, rect.width(), ch), Qt::AlignHCenter | Qt::AlignTop, s);
        top += 5 * ch / 4;
    };
    if (style.singleSurface)
        titleLine(r->title[0] ? QString::fromLatin1(r->title)
                              : r->strip ? QStringLiteral("Strip Chart") : QStringLiteral("Plot"));
    titleLine(QString::fromLatin1(r->subtitle));

    // Leaves room for the X labels and the X title: 40 pixels for a cell height of 16.
    const int bottom = rect.bottom() - 5 * ch / 2;
    const int right = rect.right() - 2 * cw;
    const bool logX = isLogX(*r), logY = isLogY(*r), decibel = isDecibel(*r);
    g.x = AxisMap::of(r->x, logX);
    g.y = AxisMap::of(r->y, logY);
    const int nx = intervals(g.x), ny = intervals(g.y);
    const std::vector<double> yLabels = axisLabels(g.y, ny);

    const int column = r->yLabel[0] ? 3 * ch / 2 : 0;
    int widest = 0;
    for (double v : yLabels) widest = std::max(widest, labelWidth(style.font, v, logY, decibel));
    const int left = rect.left() + column + widest + cw / 2;
    const_cast<PlotRecord*>(r)->leftEdge = static_cast<std::int16_t>(left);
    g.area = QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));
    g.valid = true;
    const int width = g.area.width(), height = g.area.height();

    // X axis title.
    const bool xy = (r->options & kPlotXY) != 0;
    const char* xTitle = xy ? r->traces[r->xTrace & 3].label : r->xLabel;
    if (xTitle[0]) {
        const QString t = QString::fromLatin1(xTitle);
        p.setPen(text);
        const int tx = (right + left) / 2 - (static_cast<int>(t.size()) * cw) / 2;
        p.drawText(tx, bottom + ch + ch / 4 + fm.ascent(), t);
    }

    const bool ticks = (r->displayFlags & kPlotTickMarks) != 0;
    QPen tickPen(text);
    tickPen.setWidth(0);
    const QPen grid = gridPen(style);

    // X axis.
    const std::vector<double> xLabels = axisLabels(g.x, nx);
    const int labelTop = bottom + ch / 5;
    p.setPen(text);
    int lastEnd = left + drawLabel(p, QPoint(left, labelTop), xLabels[0], logX, false, style);
    // No intervals: only the two bounds are labelled, and the loop that divides by nx is not
    // entered.
    if (nx == 0) {
        p.setPen(text);
        drawLabel(p, QPoint(right - 4 * cw, bottom), g.x.bounds.upper, false, false, style);
    }
    for (int k = 1; k <= nx; ++k) {
        const int x = left + k * width / nx;
        const int w = labelWidth(style.font, xLabels[k], logX, false);
        // A label is drawn only clear of the previous one.
        if (x - w / 2 <= lastEnd + cw / 2) continue;
        // Reached only when the label fits, so a skipped label takes its line with it.
        p.setPen(ticks ? tickPen : grid);
        p.drawLine(x, ticks ? bottom - ch / 3 : top, x, bottom);
        if (logX) {
            for (int j = 2; j <= 9; ++j) {
                // The decade ends at x, so value j lies 1 - log10(j) of a decade to the left: for
                // 100 pixels per decade j = 2 is 69.9 pixels before x.
                const int mx = static_cast<int>(x - (1 - std::log10(j)) * width / nx);
                p.drawLine(mx, ticks ? bottom - ch / 3 : top, mx, bottom);
            }
        }
        p.setPen(text);
        drawLabel(p, QPoint(x - w / 2, labelTop), xLabels[k], logX, false, style);
        lastEnd = x + w / 2;
    }

    // Y label, vertical.
    if (r->yLabel[0]) {
        p.save();
        p.setPen(text);
        const QString t = QString::fromLatin1(r->yLabel);
        p.translate(rect.left() + cw / 4, (top + bottom) / 2 + fm.horizontalAdvance(t) / 2);
        p.rotate(-90);
        p.drawText(0, fm.ascent(), t);
        p.restore();
    }
    // Y axis: labels count down from the upper value.
    const int labelLeft = rect.left() + column;
    p.setPen(text);
    // The raised exponent of a log label needs a quarter cell above it.
    const int topLimit = rect.top() + (logY && !decibel ? ch / 4 : 0);
    if (ny > 0) drawLabel(p, QPoint(labelLeft, std::max(topLimit, top - ch / 2)), yLabels[ny], logY, decibel, style);
    if (ny == 0) drawLabel(p, QPoint(labelLeft, bottom - ch / 2), yLabels[0], logY, decibel, style);
    int lastTick = top;
    for (int k = 1; k <= ny; ++k) {
        const int y = top + k * height / ny;
        if (y <= lastTick + ch) continue;
        const int lineEnd = ticks ? left + m.aspect(ch / 2) : right;
        p.setPen(ticks ? tickPen : grid);
        // k == ny is the bottom edge, where the border runs, so it gets no line of its own.
        if (k < ny) p.drawLine(left, y, lineEnd, y);
        if (logY) {
            for (int j = 2; j <= 9; ++j) {
                // Here y is the low end of the decade, so j = 2 lies 0.301 of a decade above it.
                const int my = static_cast<int>(y - std::log10(j) * height / ny);
                p.drawLine(left, my, lineEnd, my);
            }
        }
        p.setPen(text);
        drawLabel(p, QPoint(labelLeft, y - ch / 2), yLabels[ny - k], logY, decibel, style);
        lastTick = y;
    }

    // Legend.
    const bool markers = (r->displayFlags & kPlotMarkers) != 0;
    if (height > 5 * ch) {
        int k = 0;
        for (int t = 0; t < kPlotTraces; ++t) {
            // Traces left out take no row, as k counts only those drawn; each entry sits one cell
            // lower and two further right than the last.
            if (!r->traces[t].label[0] || (xy && t == (r->xTrace & 3))) continue;
            const int lx = left + cw * (2 * k + 6);
            const int ly = top + ch * (k + 1) + ch / 2;
            p.setPen(tracePen(style, t));
            p.drawLine(lx, ly, lx + 4 * cw, ly);
            if (markers) paintMarker(p, t, QPointF(lx + 2 * cw, ly), g, style);
            p.setPen(style.resources.colour ? tracePen(style, t).color() : text);
            p.drawText(lx + 4 * cw + cw / 2, ly - ch / 2 + fm.ascent(), QString::fromLatin1(r->traces[t].label));
            ++k;
        }
    }

    // Border, then the traces, clipped to the area.
    p.setPen(tickPen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(g.area);
    p.setClipRect(g.area.adjusted(0, 0, 1, 1));
    TraceSource src = sourceOf(*r);
    for (int t = 0; t < kPlotTraces; ++t) {
        if (xy && t == src.xTrace) continue;
        for (int slot = 0; slot < keptRuns(*r); ++slot) {
            const DList& ys = runSamples(*r, t, slot);
            const DList* xs = xy ? &runSamples(*r, src.xTrace, slot) : nullptr;
            if (ys.curSize == 0) continue;
            src.delta = sampleSpacing(*r, ys.curSize);
            std::int32_t from = 0, to = ys.curSize;
            if (!xy && src.delta > 0) {
                // Only the samples in view: with first time 0, spacing 0.1 and bounds 1 to 2, from
                // is 10 and to is 21, one past the last index drawn, so sample 20 is included.
                from = static_cast<std::int32_t>(std::trunc((g.x.bounds.lower - r->firstTime) / src.delta + 0.5));
                to = static_cast<std::int32_t>(
                    std::min<double>(ys.curSize, std::trunc((g.x.bounds.upper - r->firstTime) / src.delta + 1.5)));
                if (from > 0) --from;   // the line enters from the left edge
            }
            // 1000 samples with markerCount 20 give one marker every 50; 0 means none.
            const std::int32_t mEvery =
                markers && r->markerCount > 0 ? std::max<std::int32_t>(1, ys.curSize / r->markerCount) : 0;
            drawRun(p, src, g, style, t, ys, xs, from, to, mEvery);
        }
    }
    // paintNewSamples() goes on from these counts, so they are set only after the runs are drawn.
    for (int t = 0; t < kPlotTraces; ++t) const_cast<PlotRecord*>(r)->drawnCount[t] = r->traces[t].samples.curSize;
    p.restore();
    return g;
}

// Adds to a drawing instead of making one: `p` must paint on the picture made by paintPlot() and
// `g` be the geometry it returned. Only the run in traces[].samples is continued; the other kept
// runs are not touched.
void paintNewSamples(QPainter& p, Node* block, const PlotGeometry& g, const DisplayStyle& style) {
    PlotRecord* r = plotRecord(block);
    if (!r || !g.valid) return;
    p.save();
    p.setClipRect(g.area.adjusted(0, 0, 1, 1));
    TraceSource src = sourceOf(*r);
    const bool markers = (r->displayFlags & kPlotMarkers) != 0;
    for (int t = 0; t < kPlotTraces; ++t) {
        const DList& ys = r->traces[t].samples;
        const std::int32_t drawn = r->drawnCount[t];
        // Nothing new, or fewer samples than before: the count follows the list without drawing.
        if (ys.curSize <= drawn || (src.xy && t == src.xTrace)) {
            r->drawnCount[t] = ys.curSize;
            continue;
        }
        const DList* xs = src.xy ? &r->traces[src.xTrace].samples : nullptr;
        src.delta = sampleSpacing(*r, ys.curSize);
        std::int32_t mEvery = 0;
        if (markers && r->markerCount > 0 && src.delta > 0)
            mEvery = std::max<std::int32_t>(
                1, static_cast<std::int32_t>((r->lastTime - r->firstTime) / (r->markerCount * src.delta)));
        // Starts one sample back so the line joins on: with 100 drawn and 103 present it runs over
        // 99 to 102.
        drawRun(p, src, g, style, t, ys, xs, std::max(0, drawn - 1), ys.curSize, mEvery);
        r->drawnCount[t] = ys.curSize;
    }
    p.restore();
}

QString readoutText(const Node* block, const PlotGeometry& g, QPointF units) {
    const PlotRecord* r = plotRecord(block);
    if (!r) return {};
    double x = g.x.valueAt(units.x()), y = g.y.valueAt(units.y());
    if (g.x.log) x = std::pow(10.0, x);
    if (g.y.log) y = std::pow(10.0, y);
    // Goes back to the exponent, since y may already be raised to a power above: exponent -2 reads
    // -40.
    if (r->styleFlags & kPlotDecibelY) y = 20 * g.y.valueAt(units.y());
    char buffer[160];
    if ((r->displayFlags & kPlotRootLocus) && (r->options & kPlotXY)) {
        // The sample nearest to (x, y) over every trace but X.
        const int xt = r->xTrace & 3;
        const DList& xs = r->traces[xt].samples;
        double best = -1;
        std::int32_t index = 0;
        for (int t = 0; t < kPlotTraces; ++t) {
            if (t == xt) continue;
            const DList& ys = r->traces[t].samples;
            const std::int32_t n = std::min(xs.curSize, ys.curSize);
            for (std::int32_t i = 0; i < n; ++i) {
                const double dx = xs.items[i] - x, dy = ys.items[i] - y;
                const double d = dx * dx + dy * dy;
                if (best < 0 || d < best) {
                    best = d;
                    index = i;
                }
            }
        }
        // The K belonging to the nearest sample: start 0, step 0.5 and index 12 give 6.
        const double k = r->firstTime + r->indexStep * index;
        if (x > 0) {
            std::snprintf(buffer, sizeof buffer, "X= %#6.4g  Y= %#6.4g  K= %#6.4g", x, y, k);
        } else {
            // Distance from the origin and the ratio of -x to it: x = -3, y = 4 gives w = 5 and z
            // = 0.6; at the origin z is 0.
            const double w = std::sqrt(x * x + y * y);
            const double z = w > 0 ? -x / w : 0;
            std::snprintf(buffer, sizeof buffer, "X= %#6.4g  Y= %#6.4g  K= %#6.4g  w= %#6.4g z= %#6.4g", x, y, k, w, z);
        }
    } else {
        std::snprintf(buffer, sizeof buffer, "X= %#6.4g  Y= %#6.4g", x, y);
    }
    return QString::fromLatin1(buffer);
}

}  // namespace dvx::ui
