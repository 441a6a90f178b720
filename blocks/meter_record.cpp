/*
 * Holds the record behind a meter block and keeps it in step with the run. Creation fills the
 * record with defaults, run start zeroes the stored values, and each evaluation copies the inputs
 * into the entries for the window to draw. The whole-face repaint flag is raised here wherever the
 * old picture no longer fits: on creation, copying and run start.
 */
#include "blocks/meter_record.h"

#include <algorithm>
#include <cstdio>

#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/read_input.h"
#include "engine/engine_hooks.h"
#include "model/extensions.h"
#include "model/node.h"

namespace dvx {

namespace {

void createMeter(Node* block) {
    auto* r = static_cast<MeterRecord*>(GALLOC(sizeof(MeterRecord)));
    initMeterRecord(*r);
    block->ext = r;
}

void copyMeter(Node* copy, const Node* original) {
    MeterRecord* to = meterRecord(copy);
    const MeterRecord* from = meterRecord(original);
    if (!to || !from) return;
    *to = *from;
    // Set after the assignment, which would otherwise carry over the original's flag.
    to->fullRedrawPending = true;
}

void evaluateMeter(Node* block) { updateMeter(block); }

}  // namespace

MeterRecord* meterRecord(const Node* block) {
    if (!block || block->kind != kKindMeter) return nullptr;
    return static_cast<MeterRecord*>(block->ext);
}

void initMeterRecord(MeterRecord& r) {
    r = MeterRecord{};
    for (int i = 0; i < kMeterEntries; ++i) {
        MeterEntry& m = r.meters[i];
        std::snprintf(m.label, sizeof m.label, "Meter %d", i + 1);
        m.lower = 0;
        m.upper = 1;
    }
    r.fullRedrawPending = true;
}

int meterCount(const Node* block) {
    // A block with no inputs still counts as one meter, and one with 10 inputs as 8, which keeps
    // updateMeter inside the array.
    return block ? std::clamp<int>(block->inputs.curSize, 1, kMeterEntries) : 1;
}

void updateMeter(Node* block) {
    MeterRecord* r = meterRecord(block);
    if (!r) return;
    const int n = meterCount(block);
    for (int i = 0; i < n; ++i) r->meters[i].value = readInput(block, i + 1);
}

void resetMeter(Node* block) {
    MeterRecord* r = meterRecord(block);
    if (!r) return;
    // Clears all eight entries, so one beyond the present inputs holds no value from an earlier
    // run.
    for (MeterEntry& m : r->meters) m.value = 0;
    r->fullRedrawPending = true;
}

const char* meterTitle(const Node* block) {
    return block && block->name && block->name[0] ? block->name : "Meter";
}

namespace {

constexpr BlockBehavior kMeter{
    .evaluate = evaluateMeter,
    .run = {.runStart = resetMeter},
    .extension = {.create = createMeter, .copy = copyMeter},
    .face = {FaceSize::display, "display"}, .dialog = BlockDialog::meterSetup,
    .widget = BlockWidget::meterFrame,
    .file = {"display"},
};

}  // namespace

void registerMeterBlock() { registerBlockBehavior("meter", kMeter); }

}  // namespace dvx
