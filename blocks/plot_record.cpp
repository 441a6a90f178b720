// The plot record's life (kind hooks), its over-plot tables and the
// exported helpers that create a plot and size its tables.
#include <algorithm>
#include <cstring>

#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "blocks/data_file.h"
#include "blocks/plot_record.h"
#include "engine/sim_settings.h"
#include "engine/run_state.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/util/list.h"

namespace dvx {

namespace {

// Cuts longer text to capacity - 1 characters and always terminates it, so a 180-byte field holds
// at most 179. The capacity must be at least 1, because 0 would wrap around in the subtraction.
void copyText(char* to, const char* from, std::size_t capacity) {
    const std::size_t n = strnlen(from, capacity - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

void createPlot(Node* block) {
    auto* r = static_cast<PlotRecord*>(GALLOC(sizeof(PlotRecord)));
    initPlotRecord(*r, block->blockType && block->blockType->kind == kKindStripChart);
    block->ext = r;
}

// The order matters: freeing the tables first hands run 0 back to each trace, and the loop then
// frees that list. Until then a trace and its current slot share the same values.
void freeRecordStorage(PlotRecord& r) {
    freeOverplotBuffers(r);
    for (PlotTrace& t : r.traces) freeDListItems(&t.samples);
}

void releasePlot(Node* block) {
    if (auto* r = static_cast<PlotRecord*>(block->ext)) {
        freeRecordStorage(*r);
        GFREE(r);
    }
    block->ext = nullptr;
}

// A copy takes the settings and labels; the samples belong to the original.
void copyPlot(Node* copy, const Node* original) {
    PlotRecord* to = plotRecord(copy);
    const PlotRecord* from = plotRecord(original);
    if (!to || !from) return;
    // The copy's own lists must go before the assignment overwrites the only headers that reach
    // them.
    freeRecordStorage(*to);
    *to = *from;
    // After the assignment these headers and tables still point at the original's memory. Clearing
    // them keeps each record the sole owner of its samples, so releasing one leaves the other
    // intact.
    for (int t = 0; t < kPlotTraces; ++t) {
        to->traces[t].samples = DList{};
        to->overplot[t] = nullptr;
        to->drawnCount[t] = 0;
    }
    to->overplotAllocated = 0;
    to->overplotSlot = -1;
    to->displayFlags &= static_cast<std::uint8_t>(~(kPlotDrawn | kPlotCaptured | kPlotFrequency));
    if (from->displayFlags & kPlotFrequency) {
        // The copy shows the time view: its labels and widths come back.
        std::memcpy(to->xLabel, from->savedXLabel, sizeof to->xLabel);
        to->savedXLabel[0] = 0;
        if (from->styleFlags & kPlotSavedLogY)
            to->displayFlags |= kPlotLogY;
        else
            to->displayFlags &= static_cast<std::uint8_t>(~kPlotLogY);
        // Without its own spacing, the copy's sampleSpacing works from skip and step again.
        to->styleFlags &= static_cast<std::uint8_t>(~(kPlotOwnSpacing | kPlotSavedLogY));
        std::swap(to->x, to->otherX);
        std::swap(to->y, to->otherY);
        if (to->strip) {
            to->stripFields.displayedWidth = from->stripFields.savedDisplayedWidth;
            to->stripFields.totalWidth = from->stripFields.savedTotalWidth;
        }
    }
    to->fullRedrawPending = true;
}

}  // namespace

PlotRecord* plotRecord(const Node* block) {
    if (!block || block->kind != kKindPlot) return nullptr;
    return static_cast<PlotRecord*>(block->ext);
}

void initPlotRecord(PlotRecord& r, bool strip) {
    // Overwrites list headers and table pointers without freeing them, so the record must not own
    // any samples yet.
    std::memset(&r, 0, sizeof r);
    r.maxPoints = kPlotDefaultMaxPoints;
    r.markerCount = kPlotDefaultMarkerCount;
    // -1 means no run has taken a slot: resetPlot then starts at slot 0 instead of advancing.
    r.overplotSlot = -1;
    copyText(r.xLabel, "Time (sec)", sizeof r.xLabel);
    r.displayFlags = kPlotTickMarks;
    r.fullRedrawPending = true;
    if (strip) {
        const SimSettings& s = simSettings();
        r.strip = 1;
        StripFields& f = r.stripFields;
        f.totalWidth = s.endTime - s.startTime;
        f.displayedWidth = f.totalWidth / 4.0;
        // Counts the samples at both ends and rounds: 10 s at a step of 0.01 gives 1001.5, cut to
        // 1001. A step of 0 gives 0, which reservedPoints turns into the full limit.
        r.maxPoints = s.stepSize > 0 ? static_cast<std::int32_t>(f.totalWidth / s.stepSize + 1.5) : 0;
        f.page = 10;
    }
}

// 512 stays 512, while 200000, 0 and negative values all give 128000.
std::int32_t reservedPoints(const PlotRecord& r) {
    return r.maxPoints > 0 ? std::min(r.maxPoints, kPlotMaxPoints) : kPlotMaxPoints;
}

// The tables also hold the frequency view's copy of the time samples
// (entry 1): only over-plotting shows the entries as runs.
int keptRuns(const PlotRecord& r) {
    return r.overplot[0] && (r.options & kPlotOverPlot) ? r.overplotAllocated : 1;
}

// Slot -1, a slot past the table or a missing table falls back to the trace's list. The reference
// points into the record or its table, so it must not be kept across a resize or free.
const DList& runSamples(const PlotRecord& r, int t, int slot) {
    if (r.overplot[t] && slot >= 0 && slot < r.overplotAllocated) {
        // The current slot's header is the trace's list (kept in step).
        if (slot == currentSlot(r)) return r.traces[t].samples;
        return r.overplot[t][slot];
    }
    return r.traces[t].samples;
}

void freeOverplotBuffers(PlotRecord& r) {
    // The current slot is read once: it depends on the first trace's table,
    // which the loop frees.
    const int current = currentSlot(r);
    for (int t = 0; t < kPlotTraces; ++t) {
        DList* table = r.overplot[t];
        if (!table) continue;
        // The trace's header is the up-to-date one, so it goes back into its slot first. With slot
        // 2 of 4 current, runs 1 to 3 are then freed and run 0 returns to the trace.
        table[current] = r.traces[t].samples;
        for (int i = 1; i < r.overplotAllocated; ++i) freeDListItems(&table[i]);
        r.traces[t].samples = table[0];
        GFREE(table);
        r.overplot[t] = nullptr;
    }
    r.overplotAllocated = 0;
    r.overplotSlot = -1;
}

void allocOverplotBuffers(Node* block, int defaultCount) {
    PlotRecord* r = plotRecord(block);
    if (!r) return;
    if (r->plotCount <= 0) r->plotCount = static_cast<std::int16_t>(std::max(defaultCount, 1));
    // The slot is stored in a signed 8-bit field, so 127 entries keep the highest slot, 126,
    // within its range.
    const int count = std::min<int>(r->plotCount, 127);
    r->plotCount = static_cast<std::int16_t>(count);
    const std::int32_t reserve = reservedPoints(*r);
    for (int t = 0; t < kPlotTraces; ++t) {
        PlotTrace& trace = r->traces[t];
        DList* old = r->overplot[t];
        const int oldCount = old ? r->overplotAllocated : 0;
        if (old) old[currentSlot(*r)] = trace.samples;
        auto* table = static_cast<DList*>(GALLOC(static_cast<std::uint32_t>(sizeof(DList) * count)));
        if (old) {
            for (int i = 0; i < oldCount; ++i) {
                if (i < count)
                    table[i] = old[i];
                else
                    freeDListItems(&old[i]);
            }
            GFREE(old);
        } else {
            table[0] = trace.samples;   // the trace's list becomes the first run
        }
        for (int i = 0; i < count; ++i)
            if (table[i].maxSize < reserve) {
                // The sample count is restored after presizing, so a run already recorded keeps
                // its length.
                const std::int32_t kept = table[i].curSize;
                presizeColumn(&table[i], reserve);
                table[i].curSize = kept;
            }
        r->overplot[t] = table;
    }
    // Updated only after the loop, since every trace needs the old count to know how many runs to
    // carry over or free.
    r->overplotAllocated = static_cast<std::int16_t>(count);
    // When the table shrinks below the current slot, that run has been freed above, so recording
    // moves to run 0.
    if (r->overplotSlot >= count) r->overplotSlot = 0;
    if (runState().active) r->overplotSlot = 0;
    // Presizing may have changed the headers and the slot may have moved, so each trace takes its
    // current slot's header afresh.
    for (int t = 0; t < kPlotTraces; ++t) r->traces[t].samples = r->overplot[t][currentSlot(*r)];
}

// With own spacing, 101 samples from 0 to 50 are 0.5 apart, and fewer than two give 1.0 rather
// than a division by zero. Otherwise skip 3 at step 0.01 gives 0.04; the settings' step serves
// until a reset has stored one.
double sampleSpacing(const PlotRecord& r, std::int32_t count) {
    if (r.styleFlags & kPlotOwnSpacing) return count > 1 ? (r.lastTime - r.firstTime) / (count - 1) : 1.0;
    const double step = r.step > 0 ? r.step : simSettings().stepSize;
    return (r.skip + 1.0) * step;
}

ExtensionHooks plotRecordHooks() { return {.create = createPlot, .release = releasePlot, .copy = copyPlot}; }

}  // namespace dvx

extern "C" DvxNode* _MAKEPLOTNODE(int x, int y) {
    const dvx::BlockType* entry = dvx::findBlockType("plot");
    if (!entry) return nullptr;
    return reinterpret_cast<DvxNode*>(dvx::createBlock(entry, x, y, 0, 0));
}

extern "C" void _ALLOCOVERPLOTBUFFERS(DvxNode* plot, int defaultCount) {
    // A null node or one of another kind is left untouched, because plotRecord returns null for
    // it.
    dvx::allocOverplotBuffers(reinterpret_cast<dvx::Node*>(plot), defaultCount);
}
