// Registration of the display blocks: plot and stripChart record a sample
// at every evaluation and are reset at every run start; the meter stores
// its inputs.
#include "blocks/display_blocks.h"

#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/run_state.h"
#include "model/model_state.h"
#include "model/node.h"

namespace dvx {

const char* displayCaption(const Node* block) {
    if (const PlotRecord* r = plotRecord(block)) return r->title[0] ? r->title : nullptr;
    if (meterRecord(block)) return meterTitle(block);
    return nullptr;
}

void redrawAllDisplays() {
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        const Node* b = static_cast<const Node*>(all.items[i]);
        if (PlotRecord* r = plotRecord(b)) r->fullRedrawPending = true;
        if (MeterRecord* m = meterRecord(b)) m->fullRedrawPending = true;
    }
}

namespace {

// The plot's step-table form. Between samples a step only counts down the
// skip, which is done here without a call; a step that records notes the
// block (a full list may report) and records through the routine.
void plotStep(const CompiledBlock& e) {
    auto* r = static_cast<PlotRecord*>(e.block->ext);
    if (r && r->countdown > 0) {
        --r->countdown;
        return;
    }
    runState().currentBlock = e.block;
    recordPlotSample(e.block);
}

CompiledStep compilePlot(Node* b, CompiledBlock&) {
    return b->blockType && b->blockType->evaluate == recordPlotSample ? plotStep : nullptr;
}

}  // namespace

void registerDisplayBlocks() {
    // A strip chart is a plot that scrolls (its record says so): both
    // types behave alike and differ in their setup dialogs.
    const BlockBehavior plot{
        .evaluate = recordPlotSample,
        .run = {.runStart = resetPlot, .compile = compilePlot},
        .extension = plotRecordHooks(),
        .face = {FaceSize::display, "display"},
        .dialog = BlockDialog::plotSetup,
        .widget = BlockWidget::plotFrame,
        .gestures = kCtrlDragZooms,
        .file = {"display"},
    };
    BlockBehavior stripChart = plot;
    stripChart.dialog = BlockDialog::stripChartSetup;
    stripChart.widget = BlockWidget::stripChartFrame;
    stripChart.gestures = kNoGestures;
    registerBlockBehavior("plot", plot);
    registerBlockBehavior("stripChart", stripChart);
    registerMeterBlock();
}

}  // namespace dvx
