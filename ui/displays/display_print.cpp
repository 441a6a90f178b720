#include "ui/displays/display_print.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "blocks/meter_record.h"
#include "blocks/plot_axis.h"
#include "blocks/plot_record.h"
#include "ui/displays/meter_widget.h"
#include "ui/displays/plot_painter.h"
#include "ui/displays/strip_chart_widget.h"

namespace dvx::ui {

namespace {

// The time span a strip chart prints: what its window shows, widened to
// whole ticks of the window's time axis (so the labels are the window's),
// or the history still held.
Bounds stripPrintedSpan(const PlotRecord& r, const QWidget* display) {
    if (auto* w = qobject_cast<const StripChartWidget*>(display)) {
        const auto [from, to] = w->visibleTimes();
        const double shown = r.stripFields.displayedWidth;
        const int n = shown > 0 ? tickCount(0, shown) : 0;
        if (to > from && n > 0) {
            const double tick = shown / n;
            const double lower = std::floor(from / tick + 1e-9) * tick;
            const double upper = std::ceil(to / tick - 1e-9) * tick;
            return {lower, upper, 0};
        }
        if (to > from) return {from, to, 0};
    }
    const double delta = sampleSpacing(r, r.traces[0].samples.curSize);
    return {r.firstTime + r.stripFields.firstIndex * delta, r.x.upper, 0};
}

}  // namespace

bool paintDisplay(QPainter& p, const Node* block, QRect rect, const DisplayStyle& style, const QWidget* display) {
    DisplayStyle printed = style;
    printed.singleSurface = true;
    if (PlotRecord* r = plotRecord(block)) {
        if (!r->strip || (r->displayFlags & kPlotFrequency)) {
            paintPlot(p, block, rect, printed);
            return true;
        }
        // A strip chart prints as a plot of the span: the record's X axis
        // is lent to the drawing and given back.
        const Bounds x = r->x;
        r->x = stripPrintedSpan(*r, display);
        rescaleBounds(r->x, false);
        paintPlot(p, block, rect, printed);
        r->x = x;
        return true;
    }
    if (meterRecord(block)) {
        paintMeter(p, block, rect, printed);
        return true;
    }
    return false;
}

}  // namespace dvx::ui
