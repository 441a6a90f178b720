// Registration of the display blocks: plot and stripChart record a sample
// at every evaluation and are reset at every run start; the meter stores
// its inputs.
#include "blocks/display_blocks.h"

#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "engine/engine_hooks.h"
#include "model/model_state.h"
#include "model/node.h"

namespace dvx {

void registerPlotHooks();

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

void registerDisplayBlocks() {
    registerPlotHooks();
    setEvaluate("plot", recordPlotSample);
    setEvaluate("stripChart", recordPlotSample);
    KindRunSteps steps = kindRunSteps(kKindPlot);
    steps.runStart = resetPlot;
    setKindRunSteps(kKindPlot, steps);
    registerMeterBlock();
}

}  // namespace dvx
