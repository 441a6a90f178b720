// The record of a plot block (kind 1; a strip chart is a plot with its
// strip flag set) and the operations on it that need no window: reset at
// run start, recording a sample at every step, the X/Y bounds of XY mode,
// the over-plot tables and the frequency view.
//
// The record keeps up to four traces, one per input. Each trace owns a
// data list of samples; with "Over Plot" every run records into its own
// list, one per slot of the trace's over-plot table, and the trace's list
// is a copy of the current slot's header (the slot owns the values).
//
// Drawing is not done here. Recording leaves two notes for the window that
// shows the plot: `fullRedrawPending` (an axis changed, or the first
// sample of a run on a plot not yet drawn) and the per-trace count of
// samples drawn so far (`drawnCount`), from which the window draws only the
// new samples. The window reads the notes at most once per screen frame, so
// recording costs one append per connected input per step however fast
// the simulation runs. A batch run has no window: the plot still records.
#pragma once

#include <cstdint>

#include "dravex.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {

struct Node;

using Bounds = DvxBounds;

constexpr int kPlotTraces = 4;
constexpr int kPlotLabelCapacity = 64;       // trace labels: 63 characters
constexpr int kPlotTextCapacity = 180;       // titles and axis labels: 179
constexpr std::int32_t kPlotDefaultMaxPoints = 512;
constexpr std::int32_t kPlotMaxPoints = 128000;
constexpr std::int16_t kPlotDefaultMarkerCount = 10;
constexpr int kPlotDefaultOverplotCount = 4;
constexpr double kPlotUnits = 20480.0;       // the plot area's logical square
constexpr double kZeroSpanScale = 1e15;

// PlotRecord::options
enum PlotOption : std::uint8_t {
    kPlotFixedBounds = 0x01,
    kPlotXY = 0x02,
    kPlotOverPlot = 0x04,
};

// PlotRecord::displayFlags
enum PlotDisplayFlag : std::uint8_t {
    kPlotDrawn = 0x01,          // drawn since the last reset
    kPlotTickMarks = 0x02,      // tick marks instead of grid lines
    kPlotCaptured = 0x04,       // pointer captured for readout or zoom
    kPlotMarkers = 0x08,        // "Geometric Markers"
    kPlotLogX = 0x10,
    kPlotLogY = 0x20,
    kPlotRootLocus = 0x40,      // root-locus readout
    kPlotFrequency = 0x80,      // "Frequency Domain"
};

// PlotRecord::styleFlags
enum PlotStyleFlag : std::uint8_t {
    kPlotOwnSpacing = 0x01,     // samples carry their own spacing (frequency data)
    kPlotSavedLogY = 0x02,      // "Log Y" as it was before the frequency view
    kPlotLineStyleMask = 0x0C,  // 0 lines, 1 point plot, 2 discrete plot
    kPlotZoomed = 0x10,
    kPlotDecibelY = 0x40,
};

enum PlotLineStyle : int { kPlotLines = 0, kPlotPoints = 1, kPlotDiscrete = 2 };

struct PlotTrace {
    char label[kPlotLabelCapacity];
    Bounds dataBounds;          // range of the samples (unless bounds are fixed)
    DList samples;
};

// The strip chart's share of the record.
struct StripFields {
    double displayedWidth;      // seconds across the visible plot area
    double savedDisplayedWidth; // kept while the frequency view is on
    double totalWidth;          // seconds of history kept for scrolling
    double savedTotalWidth;
    double firstIndex;          // index of the first sample still in the history
    std::int16_t pendingShift;  // pixels to shift before the next drawing; -1: copy only
    std::int16_t page;          // scroll page step, pixels
    std::int16_t scrollMaximum;
    std::int16_t shiftedPixels; // history pixels discarded so far
    std::int16_t historyExtent;
    std::int16_t scrollPosition;
};

struct PlotRecord {
    std::uint8_t options;
    std::uint8_t strip;         // 1 for a strip chart
    std::uint8_t displayFlags;
    std::uint8_t styleFlags;
    std::int16_t markerCount;
    std::int16_t pointerX, pointerY;
    std::int16_t anchorX, anchorY;
    double firstTime;           // time of sample 0
    double lastTime;            // simulation end, or the highest frequency
    double indexStep;           // root-locus readout: increment per sample index
    Bounds otherX, otherY;      // the bounds kept for the other mode (time / XY)
    Bounds x, y;
    Bounds zoomX, zoomY;        // zoom rectangle being drawn
    Bounds savedX, savedY;      // bounds before zooming
    std::uint8_t xTrace;        // 0..3: the input used as X in XY mode
    std::uint16_t skip;         // record one sample every skip + 1 steps
    std::uint16_t countdown;
    std::int32_t maxPoints;     // "Max Plotted Points"
    char title[kPlotTextCapacity];
    char subtitle[kPlotTextCapacity];
    char xLabel[kPlotTextCapacity];
    char savedXLabel[kPlotTextCapacity];
    char yLabel[kPlotTextCapacity];
    PlotTrace traces[kPlotTraces];
    StripFields stripFields;
    std::int8_t overplotSlot;   // slot of the current run, -1 before the first
    DList* overplot[kPlotTraces];   // per trace: plotCount list headers
    std::int16_t plotCount;     // "Plot Count"
    std::int16_t leftEdge;      // plot-area left edge of the last full drawing

    // Beyond the classic record: what the window reads to draw.
    std::int16_t overplotAllocated;     // entries in each overplot table
    double step;                        // the run's step (the sample spacing base)
    std::int32_t drawnCount[kPlotTraces];   // samples of the current slot drawn
    bool fullRedrawPending;
    bool firstStepPending;              // the next recorded sample is the run's first
};

// The plot record of `block`, or null when it is not a plot or strip chart.
PlotRecord* plotRecord(const Node* block);
inline bool isStripChart(const PlotRecord* r) { return r && r->strip != 0; }
inline int plotLineStyle(const PlotRecord& r) { return (r.styleFlags & kPlotLineStyleMask) >> 2; }
inline void setPlotLineStyle(PlotRecord& r, int style) {
    r.styleFlags = static_cast<std::uint8_t>((r.styleFlags & ~kPlotLineStyleMask) | ((style & 3) << 2));
}

// Fills a fresh record with the defaults of a new plot (or strip chart,
// whose widths come from the simulation settings).
void initPlotRecord(PlotRecord& r, bool strip);

// Run start: algorithm of the reset (every trace emptied, skip and
// countdown, the time axis, ranging restarted unless bounds are fixed).
void resetPlot(Node* block);
// One simulation step: records a sample of every connected input.
void recordPlotSample(Node* block);

// Computes the X and Y bounds from the traces; `xTrace` -1 is time mode.
// With `store`, writes them into the record. Returns the pair computed.
void computeXYPlotBounds(Node* block, int xTrace, bool store, Bounds* xOut, Bounds* yOut);

// The over-plot tables: sets the plot count to `defaultCount` when it is 0,
// sizes every trace's table to the plot count keeping the runs already
// recorded, and reserves room in every entry.
void allocOverplotBuffers(Node* block, int defaultCount);
// Frees every kept run but the first, whose list becomes the trace's list
// again; the slot goes back to -1.
void freeOverplotBuffers(PlotRecord& r);
// Number of runs a full drawing shows for each trace (1 without Over Plot).
int keptRuns(const PlotRecord& r);
// The samples of run `slot` of trace `t` (the trace's own list without tables).
const DList& runSamples(const PlotRecord& r, int t, int slot);
// The slot the current run records into (0 without tables).
inline int currentSlot(const PlotRecord& r) { return r.overplot[0] && r.overplotSlot > 0 ? r.overplotSlot : 0; }

// Samples to reserve for one run ("Max Plotted Points", 128000 when 0).
std::int32_t reservedPoints(const PlotRecord& r);

// The frequency view on or off (not available with Over Plot).
void setFrequencyView(Node* block, bool on);

// Sample spacing in time units: (skip + 1) x step, or for samples with
// their own spacing (last - first) / (count - 1) over `count` samples.
double sampleSpacing(const PlotRecord& r, std::int32_t count);

// Attaches the hooks, the evaluation and the run steps of plot, stripChart
// and meter (called by the consumer blocks' registration).
void registerDisplayBlocks();

// The extension-record hooks of plots and strip charts: make, free and copy
// the plot record.
ExtensionHooks plotRecordHooks();

}  // namespace dvx
