// The plot's frequency view.
//
// On: the time bounds are set aside (exchanged with the other-mode bounds),
// each trace keeps a copy of its time samples in over-plot entry 1 and its
// list is replaced by the power spectrum of its samples, zero-padded to the
// next power of two m: power k = |term k|^2 / m^2 for k = 0 .. m/2, so m/2 + 1
// values spaced (sampling frequency / m) from 0 to half the sampling
// frequency. Y is ranged logarithmically over all powers; "Log Y" is turned
// on and the X label reads "Frequency (Hz)".
// Off: the time samples come back and everything set aside is restored.
#include <algorithm>
#include <cstring>

#include "model/catalogue/block_type.h"
#include "blocks/plot_axis.h"
#include "blocks/plot_record.h"
#include "blocks/real_fft.h"
#include "engine/sim_settings.h"
#include "model/node.h"
#include "model/util/list.h"

namespace dvx {

namespace {

constexpr const char* kFrequencyLabel = "Frequency (Hz)";

void reserveKeeping(DList& list, std::int32_t n) {
    if (list.items && list.maxSize >= n) return;
    const auto bytes = static_cast<std::uint32_t>(n) * sizeof(double);
    list.items = static_cast<double*>(list.items ? GREALLOC(list.items, bytes) : GALLOC(bytes));
    list.maxSize = n;
}

void copyList(DList& to, const DList& from) {
    reserveKeeping(to, std::max<std::int32_t>(from.curSize, 1));
    if (from.curSize > 0) std::memcpy(to.items, from.items, sizeof(double) * from.curSize);
    to.curSize = from.curSize;
}

int nextPowerOfTwo(std::int32_t n) {
    int m = 2;
    while (m < n) m *= 2;
    return m;
}

// Replaces the list's samples by their power spectrum.
void toPowerSpectrum(DList& list) {
    const std::int32_t n = list.curSize;
    const int m = nextPowerOfTwo(n);
    reserveKeeping(list, m + 2);
    std::fill(list.items + n, list.items + m + 2, 0.0);
    double* a = list.items;
    if (!packedRealFft(a, m)) return;
    const double nyquist = a[1];
    a[1] = 0;
    const double m2 = static_cast<double>(m) * m;
    for (int k = 0; k < m / 2; ++k) a[k] = (a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]) / m2;
    a[m / 2] = nyquist * nyquist / m2;
    list.curSize = m / 2 + 1;
}

void setText(char* to, const char* from) {
    if (to == from) return;
    const std::size_t n = strnlen(from, kPlotTextCapacity - 1);
    std::memmove(to, from, n);
    to[n] = 0;
}

}  // namespace

void setFrequencyView(Node* block, bool on) {
    PlotRecord* r = plotRecord(block);
    if (!r) return;
    const bool isOn = (r->displayFlags & kPlotFrequency) != 0;
    if (on == isOn) return;
    const SimSettings& s = simSettings();
    if (on) {
        if (r->options & kPlotOverPlot) return;
        std::swap(r->x, r->otherX);
        std::swap(r->y, r->otherY);
        r->y = Bounds{};
        const double step = r->step > 0 ? r->step : s.stepSize;
        r->x.lower = r->firstTime = 0;
        r->x.upper = r->lastTime = step > 0 ? 0.5 / ((r->skip + 1.0) * step) : 0.0;
        allocOverplotBuffers(block, 2);
        bool first = true;
        for (int t = 0; t < kPlotTraces; ++t) {
            PlotTrace& trace = r->traces[t];
            copyList(r->overplot[t][1], trace.samples);
            if (trace.samples.curSize == 0) continue;
            toPowerSpectrum(trace.samples);
            r->overplot[t][0] = trace.samples;
            for (std::int32_t k = 0; k < trace.samples.curSize; ++k) {
                autoRange(r->y, trace.samples.items[k], true, first);
                first = false;
            }
        }
        rescaleBounds(r->x, (r->displayFlags & kPlotLogX) != 0);
        rescaleBounds(r->y, true);
        setText(r->savedXLabel, r->xLabel);
        setText(r->xLabel, kFrequencyLabel);
        if (r->displayFlags & kPlotLogY)
            r->styleFlags |= kPlotSavedLogY;
        else
            r->styleFlags &= static_cast<std::uint8_t>(~kPlotSavedLogY);
        r->displayFlags |= kPlotLogY | kPlotFrequency;
        r->styleFlags |= kPlotOwnSpacing;
        if (r->strip) {
            StripFields& f = r->stripFields;
            f.savedDisplayedWidth = f.displayedWidth;
            f.savedTotalWidth = f.totalWidth;
            f.displayedWidth = f.totalWidth = r->x.upper - r->x.lower;
            f.scrollPosition = 0;
        }
    } else {
        if (r->overplot[0] && r->overplotAllocated > 1)
            for (int t = 0; t < kPlotTraces; ++t) copyList(r->traces[t].samples, r->overplot[t][1]);
        if (!(r->options & kPlotOverPlot)) {
            freeOverplotBuffers(*r);
            r->plotCount = 0;
        }
        r->firstTime = s.startTime;
        r->lastTime = s.endTime;
        std::swap(r->x, r->otherX);
        std::swap(r->y, r->otherY);
        setText(r->xLabel, r->savedXLabel);
        r->savedXLabel[0] = 0;
        if (r->styleFlags & kPlotSavedLogY)
            r->displayFlags |= kPlotLogY;
        else
            r->displayFlags &= static_cast<std::uint8_t>(~kPlotLogY);
        r->displayFlags &= static_cast<std::uint8_t>(~kPlotFrequency);
        r->styleFlags &= static_cast<std::uint8_t>(~(kPlotOwnSpacing | kPlotSavedLogY));
        if (r->strip) {
            StripFields& f = r->stripFields;
            f.displayedWidth = f.savedDisplayedWidth;
            f.totalWidth = f.savedTotalWidth;
        }
    }
    for (int t = 0; t < kPlotTraces; ++t) r->drawnCount[t] = 0;
    r->fullRedrawPending = true;
}

}  // namespace dvx
