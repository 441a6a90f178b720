/*
 * Draws a strip chart as one wide image of the history, of which the window shows the slice at the
 * scroll position, with a fixed Y-axis column to its left. relayout() works out margins, image
 * width and scroll range and marks the image stale; fullDrawing() paints it, and refresh() then
 * appends new samples and lets autoScroll() follow them. When the scroll range is used up,
 * scrollTo() discards the oldest history by raising shiftedPixels, which the conversions between
 * time and pixels take into account. A layout must exist before anything is drawn, and failed_
 * stops drawing until a later relayout() succeeds.
 */
#include "ui/displays/strip_chart_widget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocks/plot_axis.h"
#include "blocks/plot_record.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/util/host.h"
#include "ui/displays/column_reducer.h"
#include "ui/displays/plot_widget.h"

namespace dvx::ui {

namespace {

// How near, in pixels, the newest sample may come to the right edge before autoScroll() moves the
// view.
constexpr int kAutoScrollMargin = 10;
constexpr const char* kCannotCreate = "Cannot create stripChart, reduce total scrollable width.";

QColor textColour(const DisplayStyle& s) { return s.resources.colour ? s.resources.text : QColor(Qt::black); }

QString valueText(double v) { return QString::fromStdString(floatToString(v)); }

}  // namespace

StripChartWidget::StripChartWidget(Node* block, QWidget* parent)
    : DisplayWidget(block, parent), scrollBar_(new QScrollBar(Qt::Horizontal, this)) {
    followScreenStyle(style_);
    // actionTriggered comes from user actions and not from setValue(), so scrolling by the program
    // does not return here. At this moment sliderPosition() is already new while value() is still
    // old.
    connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int) {
        scrollTo(scrollBar_->sliderPosition(), true);
    });
}

// The font sets the margins and the width of the Y-axis column, so a new style needs a new layout
// and not just a repaint.
void StripChartWidget::setDisplayStyle(const DisplayStyle& style) {
    fixStyle();
    style_ = style;
    relayout(true);
}

int StripChartWidget::scrollPosition() const {
    const PlotRecord* r = plotRecord(block_);
    return r ? r->stripFields.scrollPosition : 0;
}

// Scale of the time axis: the width right of the Y-axis column over the displayed width. 600
// pixels for 10 seconds give 60. Without a positive displayed width the scale falls back to 1,
// which avoids a division by zero.
double StripChartWidget::pixelsPerSecond() const {
    const PlotRecord* r = plotRecord(block_);
    const double displayed = r ? r->stripFields.displayedWidth : 0;
    const int visible = width() - left_;
    return displayed > 0 ? visible / displayed : 1.0;
}

std::pair<double, double> StripChartWidget::visibleTimes() const {
    const PlotRecord* r = plotRecord(block_);
    if (!r) return {0, 0};
    const double pps = pixelsPerSecond();
    // Discarded and scrolled pixels both lie left of the view. With lower bound 0, 120 shifted,
    // 180 scrolled and 60 pixels per second, the view starts at 5 seconds.
    const double from = r->x.lower + (r->stripFields.shiftedPixels + r->stripFields.scrollPosition) / pps;
    return {from, from + (width() - left_) / pps};
}

// Sets the margins and the Y axis from the style, the window height and the record's bounds and
// labels. The record must exist; both callers check it. Drawing, scaling and the readout all rely
// on left_, top_, bottom_ and yAxis_ from here.
void StripChartWidget::measure() {
    PlotRecord* r = plotRecord(block_);
    const int cw = style_.metrics.charWidth, ch = style_.metrics.charHeight;
    const int clientHeight = height() - scrollBar_->sizeHint().height();
    top_ = r->subtitle[0] ? ch / 4 + 5 * ch / 4 : 0;
    // At least two pixels of plot height remain in a very low window, so bottom_ stays below top_.
    // The space under the plot, 40 pixels for a character height of 16, holds the tick labels and
    // the X label.
    bottom_ = std::max(top_ + 2, clientHeight - 5 * ch / 2);
    const bool logY = (r->displayFlags & kPlotLogY) != 0;
    yAxis_ = AxisMap::of(r->y, logY);
    const int n = logY ? logDecades(yAxis_.bounds) : tickCount(yAxis_.bounds.lower, yAxis_.bounds.upper);
    QFontMetrics fm(style_.font);
    int widest = 0;
    double previous = 0;
    for (int k = 0; k <= n; ++k) {
        const double lo = logY ? yAxis_.lowUnit : yAxis_.bounds.lower;
        const double hi = logY ? yAxis_.lowUnit + n : yAxis_.bounds.upper;
        // tickValue() is given the preceding result, so the ticks have to be visited in order.
        previous = tickValue(lo, hi, k, n, previous);
        // On a log axis the label is printed as "10" followed by the exponent, so the width of
        // "10" is added.
        widest = std::max(widest, fm.horizontalAdvance(tickText(previous, logY, false)) + (logY ? fm.horizontalAdvance("10") : 0));
    }
    left_ = (r->yLabel[0] ? 3 * ch / 2 : 0) + widest + cw / 2;
    r->leftEdge = static_cast<std::int16_t>(left_);
}

// Recomputes the layout and the scroll bar without drawing; stale_ makes the next refresh or paint
// do that. Returns false when there is no record or the history would be too wide.
bool StripChartWidget::relayout(bool keepScroll) {
    PlotRecord* r = plotRecord(block_);
    if (!r) return false;
    const int barHeight = scrollBar_->sizeHint().height();
    scrollBar_->setGeometry(0, height() - barHeight, width(), barHeight);
    measure();
    const SimSettings& s = simSettings();
    const int oldMaximum = layout_.scrollMaximum;
    const StripLayout l = stripLayout(*r, width(), left_, s.startTime, s.endTime);
    if (!l.fits) {
        // Drops the image and blocks further drawing. The flag is cleared by the next layout that
        // fits, for example after a resize.
        failed_ = true;
        history_ = QImage();
        char text[200];
        std::snprintf(text, sizeof text,
                      "The strip chart's history would be %d pixels wide (at most 32766): reduce the total "
                      "scrollable width or widen the displayed width.",
                      l.tooWide);
        host().messageBox(text, DVX_MB_OK | DVX_MB_ICONEXCLAMATION);
        if (runActive()) stopCommand();
        return false;
    }
    failed_ = false;
    layout_ = l;
    StripFields& f = r->stripFields;
    int position = f.scrollPosition;
    // Keeps the relative place: position 300 of 600 becomes 450 when the maximum grows to 900.
    // With no earlier range the position is merely clamped below.
    if (keepScroll && oldMaximum > 0)
        position = static_cast<int>(std::lround(static_cast<double>(position) / oldMaximum * l.scrollMaximum));
    f.scrollMaximum = static_cast<std::int16_t>(l.scrollMaximum);
    f.scrollPosition = static_cast<std::int16_t>(std::clamp(position, 0, l.scrollMaximum));
    f.historyExtent = static_cast<std::int16_t>(l.pictureWidth);
    scrollBar_->setRange(0, l.scrollMaximum);
    scrollBar_->setPageStep(f.page > 0 ? f.page : 10);
    scrollBar_->setSingleStep(1);
    scrollBar_->setValue(f.scrollPosition);
    stale_ = true;
    update();
    return true;
}

// Column of a sample in the history image, not in the window. Sample 500 at a spacing of 0.01 s,
// with start and lower bound 0, 60 pixels per second and 120 shifted, lands at 300 - 120 = 180.
// Samples left of the image's edge are put at 0.
double StripChartWidget::sampleX(std::int32_t index) const {
    const PlotRecord* r = plotRecord(block_);
    const double delta = sampleSpacing(*r, r->traces[0].samples.curSize);
    const double x = (r->firstTime + index * delta - r->x.lower) * pixelsPerSecond() - r->stripFields.shiftedPixels;
    return std::max(0.0, x);
}

// Rows grow downwards, so 0 units fall on bottom_ and kPlotUnits on top_.
double StripChartWidget::sampleY(double value) const {
    const double v = yAxis_.units(value);
    return bottom_ - v * (bottom_ - top_) / kPlotUnits;
}

// Draws samples from `from` up to but not including `to` into the history image. Both the full
// drawing and the incremental one come through here, so they share scale, line style and pen.
void StripChartWidget::drawSamples(QPainter& p, int t, std::int32_t from, std::int32_t to) {
    const PlotRecord* r = plotRecord(block_);
    const DList& ys = r->traces[t].samples;
    to = std::min(to, ys.curSize);
    // Skips the samples whose history was discarded; they would pile up in column 0.
    from = std::max<std::int32_t>(from, static_cast<std::int32_t>(r->stripFields.firstIndex));
    if (from >= to) return;
    const int style = plotLineStyle(*r);
    // Points falling in one pixel column are reduced (the same pixels):
    // a run that records every step draws thousands of samples per column.
    ColumnReducer pts(style == kPlotPoints);
    // Room for two points per sample, as the discrete style needs, but limited by the image width:
    // at 1000 columns never more than 8032, however many samples there are.
    pts.reserve(std::min<std::size_t>(static_cast<std::size_t>(to - from) * 2, 8 * (history_.width() + 2) + 16));
    // sampleX() and sampleY() with their invariants taken out of the loop.
    const double delta = sampleSpacing(*r, ys.curSize);
    const double pps = pixelsPerSecond();
    const double shifted = r->stripFields.shiftedPixels;
    const double height = bottom_ - top_;
    double lastY = 0;
    for (std::int32_t i = from; i < to; ++i) {
        const double x = std::max(0.0, (r->firstTime + i * delta - r->x.lower) * pps - shifted);
        const double y = bottom_ - yAxis_.units(ys.items[i]) * height / kPlotUnits;
        // A step is drawn by first carrying the old level to the new column: from (10, 80) to (20,
        // 40) the line passes through (20, 80). The first sample has no level before it.
        if (style == kPlotDiscrete && i > from) pts.add(QPointF(x, lastY));
        pts.add(QPointF(x, y));
        lastY = y;
    }
    pts.finish();
    QPen pen = style_.resources.tracePens[t];
    pen.setCosmetic(true);
    p.setPen(pen);
    // A polyline needs two points to show anything, so a lone sample is drawn as a dot.
    if (style == kPlotPoints)
        p.drawPoints(pts.data(), static_cast<int>(pts.size()));
    else if (pts.size() == 1)
        p.drawPoint(pts[0]);
    else
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

// Repaints the whole history image: background, time axis, grid, then the traces on top. It needs
// the results of relayout() and returns false when nothing could be drawn.
bool StripChartWidget::fullDrawing() {
    PlotRecord* r = plotRecord(block_);
    if (!r || failed_) return false;
    const int clientHeight = std::max(1, height() - scrollBar_->sizeHint().height());
    if (history_.width() != layout_.pictureWidth || history_.height() != clientHeight) {
        history_ = QImage(std::max(1, layout_.pictureWidth), clientHeight, QImage::Format_RGB32);
        // QImage reports a failed allocation as a null image. Setting failed_ keeps the message
        // from coming back at each refresh.
        if (history_.isNull()) {
            failed_ = true;
            host().messageBox(kCannotCreate, DVX_MB_OK | DVX_MB_ICONEXCLAMATION);
            return false;
        }
    }
    const int cw = style_.metrics.charWidth, ch = style_.metrics.charHeight;
    QPainter p(&history_);
    p.fillRect(history_.rect(), style_.resources.plotBackground);
    p.setFont(style_.font);
    QFontMetrics fm(style_.font);
    const QColor text = textColour(style_);
    QPen tickPen(text);
    tickPen.setWidth(0);
    QPen grid(style_.resources.colour ? QColor(0, 0, 255) : QColor(Qt::black));
    grid.setStyle(Qt::DotLine);
    const bool ticks = (r->displayFlags & kPlotTickMarks) != 0;
    // The X axis along the whole history. Ticks stay at whole intervals
    // counted from the run's start (the interval of the displayed width),
    // so their labels keep their round values when the oldest history has
    // been discarded and the history's left edge lies between two ticks.
    const int visible = width() - left_;
    const double displayed = r->stripFields.displayedWidth;
    const int n = std::max(1, tickCount(0, displayed));
    const double stepPixels = static_cast<double>(visible) / n;
    const int shifted = r->stripFields.shiftedPixels;
    // First tick at or right of the image's left edge. With ticks 120 pixels apart and 300
    // shifted, ceil(2.5) gives tick 3, at column 60. The small subtraction keeps a tick that lies
    // exactly on the edge from being lost to rounding.
    const long firstTick = stepPixels > 0 ? static_cast<long>(std::ceil(shifted / stepPixels - 1e-9)) : 0;
    // Labels every `stride` ticks (1, 2, 5, 10, ...: the fewest that keep the
    // widest label clear of the next), so that they keep an even rhythm.
    int widestLabel = 0;
    // The widest label is sought over the whole image and not just the visible part, because one
    // stride serves the full length.
    for (long k = firstTick; k * stepPixels - shifted < history_.width(); ++k)
        widestLabel = std::max(widestLabel, fm.horizontalAdvance(valueText(r->x.lower + k * displayed / n)));
    long stride = 1;
    // With ticks 50 pixels apart, a widest label of 80 and a character width of 8, a stride must
    // cover more than 84 pixels: 1 gives 50, 2 gives 100 and is taken.
    for (long decade = 1; decade <= 1000000 && stride * stepPixels <= widestLabel + cw / 2; decade *= 10)
        for (long m : {1, 2, 5}) {
            stride = m * decade;
            // Leaves the inner loop only; the outer condition then fails for the same stride and
            // ends the search.
            if (stride * stepPixels > widestLabel + cw / 2) break;
        }
    int lastEnd = -100000;
    const int historyEnd = std::min(history_.width(), std::max(layout_.historyWidth, visible));
    for (long k = firstTick; k * stepPixels - shifted < history_.width(); ++k) {
        const int x = static_cast<int>(k * stepPixels - shifted);
        p.setPen(ticks ? tickPen : grid);
        // Tick marks are short strokes above the bottom line, grid lines span the plot height.
        // Column 0 gets neither.
        if (x > 0) p.drawLine(x, ticks ? bottom_ - ch / 3 : top_, x, bottom_);
        // k counts from the lower X bound and not from the image's edge, so the same times stay
        // labelled after history is discarded.
        if (k % stride != 0) continue;
        const QString label = valueText(r->x.lower + k * displayed / n);
        const int w = fm.horizontalAdvance(label);
        // The first label starts inside the history, the one at its right
        // end stays inside it.
        const int lx = k == firstTick ? std::max(0, x - w / 2) : std::min(x - w / 2, historyEnd - w);
        if (lx <= lastEnd + cw / 2) continue;   // labels never touch
        p.setPen(text);
        p.drawText(lx, bottom_ + ch / 5 + fm.ascent(), label);
        lastEnd = lx + w;
    }
    // Y grid lines across the history.
    const bool logY = (r->displayFlags & kPlotLogY) != 0;
    const int ny = logY ? logDecades(yAxis_.bounds) : tickCount(yAxis_.bounds.lower, yAxis_.bounds.upper);
    if (!ticks) {
        p.setPen(grid);
        // The outermost lines are left out, as the solid borders are drawn there next.
        for (int k = 1; k < ny; ++k) {
            const int y = top_ + k * (bottom_ - top_) / ny;
            p.drawLine(0, y, history_.width(), y);
        }
    }
    p.setPen(tickPen);
    p.drawLine(0, top_, history_.width(), top_);
    p.drawLine(0, bottom_, history_.width(), bottom_);
    for (int t = 0; t < kPlotTraces; ++t) {
        drawSamples(p, t, 0, r->traces[t].samples.curSize);
        // Remembers how far each trace is drawn, which is where refresh() continues.
        r->drawnCount[t] = r->traces[t].samples.curSize;
    }
    r->fullRedrawPending = false;
    r->displayFlags |= kPlotDrawn;
    r->stripFields.pendingShift = -1;
    stale_ = false;
    return true;
}

// Does the least work that brings the image up to date: a new layout if the style changed or none
// exists, a full drawing if one is due, otherwise just the new samples. Returns true when
// something was drawn.
bool StripChartWidget::refresh() {
    PlotRecord* r = plotRecord(block_);
    if (!r || failed_) return false;
    if (followScreenStyle(style_) && !relayout(true)) return false;
    // A picture width of 0 means no layout has succeeded yet.
    if (layout_.pictureWidth == 0 && !relayout(false)) return false;
    if (stale_ || r->fullRedrawPending) {
        // Takes over the record's current bounds and labels, which set the Y scale and the
        // margins, before the image is redrawn.
        if (r->fullRedrawPending) measure();
        const bool drawn = fullDrawing();
        autoScroll();
        update();
        return drawn;
    }
    bool fresh = false;
    for (int t = 0; t < kPlotTraces; ++t) fresh |= r->traces[t].samples.curSize > r->drawnCount[t];
    if (!fresh) return false;
    {
        // This painter must be gone before autoScroll(): that can lead to fullDrawing(), which
        // opens its own painter on history_, and an image takes one painter at a time.
        QPainter p(&history_);
        for (int t = 0; t < kPlotTraces; ++t) {
            // Starts one sample early so that the new line joins the old one: with 480 drawn it
            // begins at index 479. A trace with nothing drawn starts at 0.
            drawSamples(p, t, std::max(0, r->drawnCount[t] - 1), r->traces[t].samples.curSize);
            r->drawnCount[t] = r->traces[t].samples.curSize;
        }
    }
    autoScroll();
    update();
    return true;
}

// Moves the view on when the newest sample of the longest trace nears the right edge, placing it
// two thirds across. With 600 visible pixels and position 0, a sample at 590 scrolls to 190, and
// the next move comes at 780. Jumping ahead like this avoids a scroll for each sample.
void StripChartWidget::autoScroll() {
    PlotRecord* r = plotRecord(block_);
    std::int32_t newest = 0;
    for (const PlotTrace& t : r->traces) newest = std::max(newest, t.samples.curSize);
    if (newest == 0) return;
    const int visible = width() - left_;
    const double x = sampleX(newest - 1);
    const int position = r->stripFields.scrollPosition;
    if (x < position + visible - kAutoScrollMargin) return;
    scrollTo(static_cast<int>(x - 2.0 * visible / 3.0), false, true);
}

// Moves the view to a history column, by the user's hand or to follow the run. Beyond the scroll
// range, a request from the scroll bar is ignored, one at the end of the run or with the whole run
// in the history stops at the maximum, and any other discards old history to make room.
void StripChartWidget::scrollTo(int position, bool fromScrollBar, bool forNewSamples) {
    PlotRecord* r = plotRecord(block_);
    if (!r) return;
    StripFields& f = r->stripFields;
    const int maximum = layout_.scrollMaximum;
    position = std::max(position, 0);
    if (position > maximum) {
        const SimSettings& s = simSettings();
        // Half a step of tolerance absorbs the rounding in simTime. Calls made for new samples do
        // not count as being at the end, so the last samples can still push old history out.
        const bool atEnd = !forNewSamples && runState().simTime >= s.endTime - s.stepSize * 0.5;
        // A history as long as the run has room for all of it, so nothing needs to be discarded.
        const bool coversRun = f.totalWidth >= s.endTime - s.startTime;
        if (fromScrollBar || atEnd || coversRun) {
            if (!fromScrollBar) position = maximum;
            else return;
        } else {
            // Discard the oldest history: shift left by the excess.
            const int excess = position - maximum;
            // With a maximum of 1000 and a wanted position of 1060, 60 more pixels are discarded
            // and the view stays at 1000. The sum is capped at the largest 16-bit value.
            f.shiftedPixels = static_cast<std::int16_t>(std::min(32767, f.shiftedPixels + excess));
            const double perStep = stripPixelsPerStep(*r, width() - left_, s.stepSize);
            // Number of steps that lie left of the image: 180 shifted pixels at 0.5 pixels per
            // step give 360, where drawSamples() then begins.
            f.firstIndex = std::floor(f.shiftedPixels / perStep);
            position = maximum;
            stale_ = true;
            // The image must match the new shift before the view is shown. fullDrawing() is called
            // directly because refresh() would go through autoScroll() and back into this method.
            fullDrawing();
        }
    }
    f.scrollPosition = static_cast<std::int16_t>(position);
    f.pendingShift = -1;
    if (scrollBar_->value() != position) {
        QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(position);
    }
    update();
}

// Paints the window except for the scroll bar, for both paintEvent() and snapshot(). What must not
// scroll, such as the Y axis, titles, legend and crosshair, is drawn here and not into the history
// image.
void StripChartWidget::paintInto(QPainter& p) {
    PlotRecord* r = plotRecord(block_);
    const int cw = style_.metrics.charWidth, ch = style_.metrics.charHeight;
    const int clientHeight = height() - scrollBar_->sizeHint().height();
    p.fillRect(QRect(0, 0, width(), clientHeight), style_.resources.plotBackground);
    // After a failed layout the window shows the bare background.
    if (!r || failed_) return;
    if (!history_.isNull())
        p.drawImage(QPoint(left_, 0), history_, QRect(r->stripFields.scrollPosition, 0, width() - left_, clientHeight));
    p.setFont(style_.font);
    QFontMetrics fm(style_.font);
    const QColor text = textColour(style_);
    p.setPen(text);
    if (r->subtitle[0])
        p.drawText(QRect(0, ch / 4, width(), ch), Qt::AlignHCenter, QString::fromLatin1(r->subtitle));
    // The fixed Y-axis column.
    const bool logY = (r->displayFlags & kPlotLogY) != 0;
    const int ny = logY ? logDecades(yAxis_.bounds) : tickCount(yAxis_.bounds.lower, yAxis_.bounds.upper);
    const int column = r->yLabel[0] ? 3 * ch / 2 : 0;
    QPen tickPen(text);
    tickPen.setWidth(0);
    p.setPen(tickPen);
    p.drawLine(left_, top_, left_, bottom_);
    const double lo = logY ? yAxis_.lowUnit : yAxis_.bounds.lower;
    const double hi = logY ? yAxis_.lowUnit + ny : yAxis_.bounds.upper;
    // Labels every `stride` ticks (1, 2, 5, ...), the fewest that keep
    // them a line and a quarter apart, so that they keep an even rhythm.
    int stride = 1;
    // For a plot 200 pixels high with 20 intervals and a character height of 16, labels must be
    // more than 20 pixels apart: strides 1 and 2 give 10 and 20, so 5 is taken.
    if (ny > 0)
        for (int m : {1, 2, 5, 10, 20, 50, 100}) {
            stride = m;
            if (stride * (bottom_ - top_) / ny > ch + ch / 4) break;
        }
    int lastLabelTop = -100000;
    double previous = 0;
    for (int k = 0; k <= std::max(ny, 0); ++k) {
        const int y = ny > 0 ? top_ + k * (bottom_ - top_) / ny : bottom_;
        // The bounds are passed upper first because k counts from the top of the plot downwards.
        previous = tickValue(hi, lo, k, std::max(ny, 1), previous);
        // Without a subtitle the top label would begin above the window, so it is pushed down to
        // row 0.
        const int labelTop = std::max(0, y - ch / 2);
        // A tick without a label still gets its mark. The two ends get none, as the borders run
        // there.
        if (k % stride != 0 || labelTop < lastLabelTop + ch) {
            if ((r->displayFlags & kPlotTickMarks) && k > 0 && k < ny) p.drawLine(left_, y, left_ + ch / 2, y);
            continue;
        }
        if ((r->displayFlags & kPlotTickMarks) && k > 0 && k < ny) p.drawLine(left_, y, left_ + ch / 2, y);
        // With no intervals, the lower bound is the single label, beside the bottom line.
        const QString t = logY ? "10" + tickText(previous, true, false) : valueText(ny > 0 ? previous : lo);
        p.drawText(column, labelTop + fm.ascent(), t);
        lastLabelTop = labelTop;
        if (ny == 0) break;
    }
    if (r->yLabel[0]) {
        p.save();
        const QString t = QString::fromLatin1(r->yLabel);
        // After the turn the text runs upwards, so it starts half its length below the middle of
        // the axis.
        p.translate(cw / 4, (top_ + bottom_) / 2 + fm.horizontalAdvance(t) / 2);
        p.rotate(-90);
        p.drawText(0, fm.ascent(), t);
        p.restore();
    }
    // The X label under the window, the legend over the visible area.
    if (r->xLabel[0]) {
        const QString t = QString::fromLatin1(r->xLabel);
        p.drawText(width() / 2 - fm.horizontalAdvance(t) / 2, bottom_ + ch + ch / 4 + fm.ascent(), t);
    }
    // The legend is left out when the plot is no more than five character heights tall.
    if (bottom_ - top_ > 5 * ch) {
        // Counts labelled traces, so a trace without a label leaves no gap. Each further entry
        // sits one line lower and two characters further right.
        int k = 0;
        for (int t = 0; t < kPlotTraces; ++t) {
            if (!r->traces[t].label[0]) continue;
            const int lx = left_ + cw * (2 * k + 6), ly = top_ + ch * (k + 1) + ch / 2;
            QPen pen = style_.resources.tracePens[t];
            p.setPen(pen);
            p.drawLine(lx, ly, lx + 4 * cw, ly);
            p.setPen(style_.resources.colour ? pen.color() : text);
            p.drawText(lx + 4 * cw + cw / 2, ly - ch / 2 + fm.ascent(), QString::fromLatin1(r->traces[t].label));
            ++k;
        }
    }
    p.setPen(tickPen);
    p.drawLine(width() - 1, top_, width() - 1, bottom_);
    if (readout_) {
        QPen cross(style_.resources.colour ? QColor(255, 0, 255) : QColor(Qt::black));
        cross.setWidth(0);
        p.setPen(cross);
        p.drawLine(left_, pointer_.y(), width() - 1, pointer_.y());
        p.drawLine(pointer_.x(), top_, pointer_.x(), bottom_);
        const QRect box(0, clientHeight - fm.height(), fm.horizontalAdvance(readoutText_) + cw, fm.height());
        p.fillRect(box, QColor(0, 255, 255));
        p.setPen(Qt::black);
        p.drawText(box.left() + cw / 2, box.top() + fm.ascent(), readoutText_);
    }
}

// Gives the window's current look as an image, bringing the history up to date first.
QImage StripChartWidget::snapshot() {
    refresh();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintInto(p);
    // The first painter has to end before the second one opens on the same image.
    p.end();
    // The scroll bar as the window shows it.
    QPainter q(&image);
    q.drawImage(scrollBar_->pos(), scrollBar_->grab().toImage());
    return image;
}

void StripChartWidget::paintEvent(QPaintEvent*) {
    if (stale_) fullDrawing();
    QPainter p(this);
    paintInto(p);
}

void StripChartWidget::resizeEvent(QResizeEvent*) { relayout(true); }
// Starts the crosshair. Mouse tracking delivers moves without a pressed button; the mouse is not
// grabbed, so the crosshair rests while the pointer is elsewhere.
void StripChartWidget::startReadout() {
    PlotRecord* r = plotRecord(block_);
    if (!r || failed_) return;
    readout_ = true;
    r->displayFlags |= kPlotCaptured;
    setMouseTracking(true);
    pointerMove(mapFromGlobal(QCursor::pos()));
}

void StripChartWidget::pointerMove(QPoint at) {
    PlotRecord* r = plotRecord(block_);
    if (!readout_ || !r) return;
    // The crosshair is held inside the plot, and time and value are computed from this held
    // position.
    const int x = std::clamp(at.x(), left_, width() - 1);
    const int y = std::clamp(at.y(), top_, bottom_);
    pointer_ = QPoint(x, y);
    // Time at the pointer: the history's left edge plus the scrolled pixels.
    const double pps = pixelsPerSecond();
    // With lower bound 0, 120 shifted, 180 scrolled and the pointer 300 pixels right of the axis,
    // 600 pixels at 60 per second give 10 seconds.
    const double t = r->x.lower + (r->stripFields.shiftedPixels + r->stripFields.scrollPosition + x - left_) / pps;
    // The inverse of sampleY(): halfway up the plot is half of kPlotUnits. On a log axis valueAt()
    // then gives an exponent, which is raised to a value below.
    const double v = bottom_ > top_ ? (bottom_ - y) * kPlotUnits / (bottom_ - top_) : 0;
    double value = yAxis_.valueAt(v);
    if (yAxis_.log) value = std::pow(10.0, value);
    char text[96];
    // The # flag keeps trailing zeros, so 2.5 reads 2.500 and the text changes its length less as
    // the pointer moves.
    std::snprintf(text, sizeof text, "X= %#6.4g  Y= %#6.4g", t, value);
    readoutText_ = QString::fromLatin1(text);
    r->pointerX = static_cast<std::int16_t>(x);
    r->pointerY = static_cast<std::int16_t>(y);
    update();
}

// A press with any button ends the readout; at other times it does nothing. The record's captured
// flag and pointer position are reset with it.
void StripChartWidget::pointerPress(QPoint) {
    PlotRecord* r = plotRecord(block_);
    if (!readout_) return;
    readout_ = false;
    readoutText_.clear();
    setMouseTracking(false);
    if (r) {
        r->displayFlags &= static_cast<std::uint8_t>(~kPlotCaptured);
        r->pointerX = r->pointerY = 0;
    }
    update();
}

void StripChartWidget::mouseMoveEvent(QMouseEvent* e) { pointerMove(e->position().toPoint()); }
void StripChartWidget::mousePressEvent(QMouseEvent* e) { pointerPress(e->position().toPoint()); }

}  // namespace dvx::ui
