/*
 * Sizes a strip chart's history picture in two steps: the width of the span that is kept, then a
 * wider span tested against the same 16-bit limit. A width that fails is reported in tooWide with
 * fits still false; picture width and scroll range are set only after both pass.
 */
#include "ui/displays/strip_layout.h"

#include <algorithm>
#include <cmath>

#include "blocks/plot_record.h"

namespace dvx::ui {

namespace {

double screensFor(double span, double displayed) { return displayed > 0 ? span / displayed : span; }

}  // namespace

StripLayout stripLayout(const PlotRecord& r, int width, int left, double start, double end) {
    StripLayout l;
    const StripFields& f = r.stripFields;
    const double duration = end - start;
    const int visible = std::max(0, width - left);
    const double span = std::min(f.totalWidth, duration);
    l.screens = screensFor(span, f.displayedWidth);
    const double h = std::trunc(visible * l.screens);
    // A column wider than the window gives zero, not a negative width.
    if (!(h < kStripPictureLimit)) {
        l.tooWide = h > 2e9 || !std::isfinite(h) ? 2000000000 : static_cast<int>(h);
        return l;
    }
    l.historyWidth = static_cast<int>(std::max(0.0, h));
    // Without the frequency flag the whole run must fit: 600 visible pixels, 20 s kept, 10 s
    // displayed and a 1000 s run pass above with 1200 but fail here with 60000.
    const double span2 = (r.displayFlags & kPlotFrequency) ? f.totalWidth : duration;
    const double h2 = std::trunc(visible * screensFor(span2, f.displayedWidth));
    if (!(h2 < kStripPictureLimit)) {
        l.tooWide = h2 > 2e9 || !std::isfinite(h2) ? 2000000000 : static_cast<int>(h2);
        return l;
    }
    l.pictureWidth = std::max(width, l.historyWidth);
    l.scrollMaximum = l.pictureWidth - width;
    l.fits = true;
    return l;
}

double stripPixelsPerStep(const PlotRecord& r, int visibleWidth, double step) {
    const double displayed = r.stripFields.displayedWidth;
    if (!(displayed > 0) || !(step > 0)) return 1;
    return std::max(1.0, visibleWidth / (displayed / step));
}

}  // namespace dvx::ui
