/*
 * Copies the fields of the plot, strip chart and meter setup dialogs into the display records. A
 * plot change goes in a fixed order: option flags first, then the frequency view or the bounds,
 * which are rescaled according to those flags, then buffers and texts. Each apply() marks the
 * diagram modified, and fullRedrawPending in the record asks for the display to be drawn anew.
 */
#include "ui/displays/display_setup_edits.h"

#include <algorithm>
#include <cstring>

#include "blocks/plot_axis.h"
#include "model/blocks.h"
#include "model/shell_state.h"
#include "model/node.h"

namespace dvx::ui {

namespace {

// Cuts the text to capacity - 1 bytes and always ends it with a zero: "abcdef" with capacity 4 is
// stored as "abc". The capacity must be at least 1, or the subtraction wraps.
void storeText(char* to, const std::string& text, std::size_t capacity) {
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

void setBit(std::uint8_t& flags, int bit, bool on) {
    flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

}  // namespace

bool PlotSetupChange::apply() {
    PlotRecord* r = plotRecord(block);
    if (!r) return false;
    const Fields& f = fields;
    // The widths are skipped when this edit is the one that turns the frequency view on.
    if (f.strip && (!f.frequency || (r->displayFlags & kPlotFrequency))) {
        r->stripFields.displayedWidth = f.displayedWidth;
        r->stripFields.totalWidth = f.totalWidth;
    }
    setBit(r->options, kPlotFixedBounds, f.fixed);
    setBit(r->displayFlags, kPlotMarkers, f.markers);
    setBit(r->displayFlags, kPlotTickMarks, !f.grid);
    // Points win over discrete when both are set.
    setPlotLineStyle(*r, f.points ? kPlotPoints : f.discrete ? kPlotDiscrete : kPlotLines);
    r->markerCount = f.markerCount;
    // Kept before the field is overwritten, for the buffer check further down.
    const int oldPlotCount = r->plotCount;
    if (!f.strip) {
        setBit(r->options, kPlotXY, f.xy);
        setBit(r->options, kPlotOverPlot, f.overPlot);
        setBit(r->displayFlags, kPlotLogX, f.logX);
        setBit(r->styleFlags, kPlotDecibelY, f.decibel);
        r->xTrace = f.xTrace;
        r->maxPoints = f.maxPoints;
        r->plotCount = f.plotCount;
    } else {
        r->options &= static_cast<std::uint8_t>(~(kPlotOverPlot | kPlotXY));
        r->displayFlags &= static_cast<std::uint8_t>(~kPlotLogX);
    }
    const bool decibel = !f.strip && f.decibel;
    const bool frequencyChanged = f.frequency != ((r->displayFlags & kPlotFrequency) != 0);
    if (frequencyChanged) {
        // The view brings its own bounds, label and Log Y.
        setFrequencyView(block, f.frequency);
    } else {
        // Decibels force Log Y on, whatever the dialog's own Log Y says. The flags are settled
        // before the rescaling below reads them.
        setBit(r->displayFlags, kPlotLogY, f.logY || decibel);
        const bool logX = (r->displayFlags & kPlotLogX) != 0, logY = (r->displayFlags & kPlotLogY) != 0;
        Bounds x = f.x, y = f.y, otherX = f.otherX, otherY = f.otherY;
        rescaleBounds(x, logX);
        rescaleBounds(y, logY);
        rescaleBounds(otherX, logX);
        rescaleBounds(otherY, logY);
        r->x = x;
        r->y = y;
        r->otherX = otherX;
        r->otherY = otherY;
        // Keeps a time axis within the recorded run: bounds of 0 to 20 over a run from 0 to 10 end
        // at 10, and are rescaled again because an end may have moved. XY plots and plots with
        // their own spacing are left as entered.
        if (!(r->options & kPlotXY) && !(r->styleFlags & kPlotOwnSpacing) && r->lastTime > r->firstTime) {
            r->x.lower = std::max(r->x.lower, r->firstTime);
            r->x.upper = std::min(r->x.upper, r->lastTime);
            rescaleBounds(r->x, logX);
        }
    }
    if (!f.strip && (r->options & kPlotOverPlot) && r->plotCount != oldPlotCount)
        allocOverplotBuffers(block, r->plotCount);
    r->styleFlags &= static_cast<std::uint8_t>(~kPlotZoomed);
    storeText(r->title, f.title, kPlotTextCapacity);
    storeText(r->subtitle, f.subtitle, kPlotTextCapacity);
    if (!(r->displayFlags & kPlotFrequency)) storeText(r->xLabel, f.xLabel, kPlotTextCapacity);
    storeText(r->yLabel, f.yLabel, kPlotTextCapacity);
    r->fullRedrawPending = true;
    setDiagramModified(true);
    return true;
}

bool PlotLabelsChange::apply() {
    PlotRecord* r = plotRecord(block);
    if (!r) return false;
    for (int i = 0; i < kPlotTraces; ++i) storeText(r->traces[i].label, labels[i], kPlotLabelCapacity);
    r->fullRedrawPending = true;
    setDiagramModified(true);
    return true;
}

bool MeterSetupChange::apply() {
    MeterRecord* r = meterRecord(block);
    if (r) {
        for (int i = 0; i < kMeterSetupMeters; ++i) {
            MeterEntry& m = r->meters[i];
            m.upper = meters[i].upper;
            m.lower = meters[i].lower;
            storeText(m.label, meters[i].label, kMeterLabelCapacity);
        }
        r->style = bar ? kMeterBar : kMeterGauge;
        r->fullRedrawPending = true;
    }
    // No title keeps the block's name; an empty title is still a title and is passed on.
    if (title) setBlockName(block, title->c_str());
    setDiagramModified(true);
    return true;
}

}  // namespace dvx::ui
