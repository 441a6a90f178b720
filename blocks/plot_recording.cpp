// Plot reset at run start, recording at every step and the XY bounds.
//
// Reset (every run start; a plot in root-locus readout mode keeps its data):
//   the frequency view is switched off; with "Over Plot" the run takes the
//   next slot (wrapping at the plot count); the skip follows from "Max
//   Plotted Points"; every trace is emptied (and its data bounds restarted
//   unless bounds are fixed); the time axis spans the run; the Y axis
//   restarts its ranging unless bounds are fixed or runs are over-plotted.
// Recording: one sample every skip + 1 steps; each connected input's value
//   is appended to its trace and, unless bounds are fixed, ranged into the
//   trace's bounds and merged into its axis. A changed axis asks for a full
//   redraw; otherwise the window draws the new samples only.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/catalogue/block_type.h"
#include "blocks/data_file.h"
#include "blocks/plot_axis.h"
#include "blocks/plot_record.h"
#include "engine/read_input.h"
#include "engine/sim_settings.h"
#include "model/node.h"
#include "model/util/list.h"

namespace dvx {

namespace {

// The largest list reserved before a run (32 MB of samples); beyond it the
// lists grow as they fill.
constexpr double kPlotReserveLimit = 4194304;

bool isEmpty(const Bounds& b) { return b.lower == 0 && b.upper == 0; }

// A value inside a trace's bounds leaves them as they are (autoRange would
// return false); checked here because nearly every sample is inside.
inline bool insideBounds(const Bounds& b, double v, bool logarithmic) {
    if (logarithmic) {
        if (v <= 0) v = 1e-15;
        return b.upper > 0 && v <= b.upper && v >= b.lower;
    }
    return v <= b.upper && v >= b.lower;
}

// Merges a trace's grown data bounds into its axis.
bool mergeIntoAxis(Bounds& axis, const Bounds& data, double value, bool firstStep, bool logarithmic,
                   bool alwaysChanged) {
    bool changed = alwaysChanged;
    if (firstStep && isEmpty(axis)) {
        axis.lower = axis.upper = value;
        changed = true;
    }
    if (data.upper > axis.upper) {
        axis.upper = data.upper;
        changed = true;
    }
    if (data.lower < axis.lower) {
        axis.lower = data.lower;
        changed = true;
    }
    if (changed) rescaleBounds(axis, logarithmic);
    return changed;
}

}  // namespace

void resetPlot(Node* block) {
    PlotRecord* r = plotRecord(block);
    if (!r || (r->displayFlags & kPlotRootLocus)) return;
    const SimSettings& s = simSettings();
    StripFields& strip = r->stripFields;

    if (r->displayFlags & kPlotFrequency) {
        setFrequencyView(block, false);
    } else {
        strip.savedDisplayedWidth = 0;
        strip.savedTotalWidth = 0;
    }

    const bool overPlot = (r->options & kPlotOverPlot) != 0 && !r->strip;
    const bool firstRun = r->overplotSlot < 0;
    if (overPlot) {
        if (!r->overplot[0]) allocOverplotBuffers(block, kPlotDefaultOverplotCount);
        for (int t = 0; t < kPlotTraces; ++t) r->overplot[t][currentSlot(*r)] = r->traces[t].samples;
        r->overplotSlot = static_cast<std::int8_t>(firstRun ? 0 : (r->overplotSlot + 1) % r->overplotAllocated);
    }

    r->step = s.stepSize;
    const double duration = s.endTime - s.startTime;
    if (r->strip) {
        r->maxPoints = s.stepSize > 0 ? static_cast<std::int32_t>(strip.totalWidth / s.stepSize + 1.5) : 0;
        r->skip = 0;
    } else if (r->maxPoints > 0 && s.stepSize > 0) {
        const double skip = std::floor(((duration / s.stepSize) + 1.5) / (r->maxPoints + 1.0));
        r->skip = static_cast<std::uint16_t>(std::clamp(skip, 0.0, 65535.0));
    } else {
        r->skip = 0;
    }
    r->countdown = 0;

    const bool fixed = (r->options & kPlotFixedBounds) != 0;
    // Room for the samples this run will record (a plot without decimation
    // over a long run records more than the 128000 reserved by default), so
    // that recording does not regrow the lists while the run steps.
    std::int32_t reserve = reservedPoints(*r);
    if (s.stepSize > 0) {
        const double expected = std::floor((duration / s.stepSize + 1.5) / (r->skip + 1.0)) + 1;
        reserve = static_cast<std::int32_t>(std::clamp<double>(expected, reserve, kPlotReserveLimit));
    }
    for (int t = 0; t < kPlotTraces; ++t) {
        PlotTrace& trace = r->traces[t];
        if (overPlot) trace.samples = r->overplot[t][r->overplotSlot];
        trace.samples.curSize = 0;
        if (!fixed && (!overPlot || firstRun)) trace.dataBounds = Bounds{};
        if (inputConnected(block, t + 1)) presizeColumn(&trace.samples, reserve);
        if (overPlot) r->overplot[t][r->overplotSlot] = trace.samples;
        r->drawnCount[t] = 0;
    }

    Bounds& time = (r->options & kPlotXY) ? r->otherX : r->x;
    time.lower = s.startTime;
    time.upper = s.endTime;
    rescaleBounds(time, (r->displayFlags & kPlotLogX) != 0);

    strip.scrollPosition = 0;
    strip.shiftedPixels = 0;
    strip.firstIndex = 0;
    strip.pendingShift = 0;

    if (!fixed && !overPlot) {
        r->y = Bounds{};
    } else if ((r->options & kPlotXY) && r->x.lower == r->x.upper) {
        r->x = r->traces[r->xTrace & 3].dataBounds;
        rescaleBounds(r->x, (r->displayFlags & kPlotLogX) != 0);
    }

    r->firstTime = s.startTime;
    r->lastTime = s.endTime;
    r->displayFlags &= static_cast<std::uint8_t>(~kPlotDrawn);
    r->firstStepPending = true;
    if (!overPlot) r->fullRedrawPending = true;
}

void recordPlotSample(Node* block) {
    PlotRecord* r = plotRecord(block);
    if (!r) return;
    if (r->countdown > 0) {
        --r->countdown;
        return;
    }
    r->countdown = r->skip;
    const bool firstStep = r->firstStepPending;
    r->firstStepPending = false;
    const bool fixed = (r->options & kPlotFixedBounds) != 0;
    const bool xy = (r->options & kPlotXY) != 0;
    const bool logX = (r->displayFlags & kPlotLogX) != 0;
    const bool logY = (r->displayFlags & kPlotLogY) != 0;
    const bool overPlot = r->overplot[0] != nullptr && (r->options & kPlotOverPlot);
    bool axisChanged = false;
    for (int t = 0; t < kPlotTraces; ++t) {
        const SigElem* in = inputSignal(block, t + 1);
        if (!in) continue;
        PlotTrace& trace = r->traces[t];
        const double v = sigValue(in);
        DList& list = trace.samples;
        if (list.items && list.curSize < list.maxSize)
            list.items[list.curSize++] = v;   // room reserved at the run's start
        else
            appendDList(&list, v);
        if (overPlot) r->overplot[t][currentSlot(*r)] = trace.samples;
        if (fixed || insideBounds(trace.dataBounds, v, logY)) continue;
        if (!autoRange(trace.dataBounds, v, logY, firstStep)) continue;
        const bool isX = xy && t == (r->xTrace & 3);
        axisChanged |= mergeIntoAxis(isX ? r->x : r->y, trace.dataBounds, v, firstStep, isX ? logX : logY, xy);
    }
    if (axisChanged || (firstStep && !(r->displayFlags & kPlotDrawn) && !(r->options & kPlotOverPlot)))
        r->fullRedrawPending = true;
}

void computeXYPlotBounds(Node* block, int xTrace, bool store, Bounds* xOut, Bounds* yOut) {
    PlotRecord* r = plotRecord(block);
    if (!r) return;
    const bool logY = (r->displayFlags & kPlotLogY) != 0;
    const bool logX = (r->displayFlags & kPlotLogX) != 0;
    // Traces whose data bounds are empty are ranged again, last sample first.
    for (int t = 0; t < kPlotTraces; ++t) {
        PlotTrace& trace = r->traces[t];
        if (trace.dataBounds.lower != trace.dataBounds.upper) continue;
        bool first = true;
        for (int slot = 0; slot < keptRuns(*r); ++slot) {
            const DList& list = runSamples(*r, t, slot);
            for (std::int32_t i = list.curSize - 1; i >= 0; --i) {
                autoRange(trace.dataBounds, list.items[i], logY, first);
                first = false;
            }
        }
    }
    auto hasSamples = [&](int t) {
        for (int slot = 0; slot < keptRuns(*r); ++slot)
            if (runSamples(*r, t, slot).curSize > 0) return true;
        return false;
    };
    int xt = xTrace;
    if (xt >= 0 && !hasSamples(xt)) {
        xt = -1;
        for (int t = 0; t < kPlotTraces && xt < 0; ++t)
            if (hasSamples(t)) xt = t;
    }
    Bounds x = r->x;
    if (xt >= 0) x = r->traces[xt].dataBounds;
    Bounds y{};
    bool haveY = false;
    for (int t = 0; t < kPlotTraces; ++t) {
        if (t == xt || !hasSamples(t)) continue;
        const Bounds& b = r->traces[t].dataBounds;
        if (!haveY) {
            y = b;
            haveY = true;
        } else {
            y.lower = std::min(y.lower, b.lower);
            y.upper = std::max(y.upper, b.upper);
        }
    }
    if (!haveY) y = r->y;
    rescaleBounds(x, logX);
    rescaleBounds(y, logY);
    if (store) {
        r->x = x;
        if (logY && y.lower == 0) y.lower = 0.001 * y.upper;
        rescaleBounds(y, logY);
        r->y = y;
        r->fullRedrawPending = true;
    }
    if (xOut) *xOut = x;
    if (yOut) *yOut = y;
}

}  // namespace dvx

extern "C" void _SETXYPLOTBOUNDS(DvxNode* plot, int xTrace, int store) {
    dvx::computeXYPlotBounds(reinterpret_cast<dvx::Node*>(plot), xTrace, store != 0, nullptr, nullptr);
}
