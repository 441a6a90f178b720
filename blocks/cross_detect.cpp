// The crossing detector: evaluation, record and run start.
#include "blocks/cross_detect.h"

#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_behavior.h"
#include "model/util/pool.h"

namespace dvx {
namespace {

// A crossing is found by comparing the input with the sample kept from the previous time step. The
// record holding the samples is made here, through the extension hook or by crossDetectRunStart,
// which also resets it. Evaluation then shifts the samples as time advances, and the save and
// restore pair lets a retried step begin from the same memory.
void createRecord(Node* block) {
    block->ext = GALLOC(sizeof(CrossDetectRecord));
}

// The time step the user set: the run's base step while a run is under way,
// else the setting.
double userTimeStep() {
    const RunState& run = runState();
    return run.active && run.baseStep > 0.0 ? run.baseStep : simSettings().stepSize;
}

}  // namespace

CrossDetectRecord* crossDetectRecord(const Node* block) {
    if (!block || block->kind != kKindCrossDetect) return nullptr;
    return static_cast<CrossDetectRecord*>(block->ext);
}

void evaluateCrossDetect(Node* b) {
    auto* rec = static_cast<CrossDetectRecord*>(b->ext);
    if (!rec) return;
    const double x = readInput(b, 1);
    const double t = runState().simTime;
    const bool firstPass = runState().firstPassPending;
    double q;
    // With a step of 0.1 and the last sample at 1.0, a time of 1.0005 counts as the same step and
    // 1.1 as a new one.
    if (firstPass || t > rec->lastSampleTime + 0.01 * userTimeStep()) {
        q = rec->lastSample;
        rec->previousSample = rec->lastSample;
        rec->lastSample = x;
        rec->lastSampleTime = t;
        // Comparing in this pass would use the 0 set at run start: with a cross point of 2 and a
        // first input of 5 it would give 1.
        if (firstPass) return;
    } else {
        q = rec->previousSample;
    }
    const double c = b->params[0];
    std::int16_t out = 0;
    // The old sample must lie strictly beside the cross point, while the new one may touch it.
    // With a cross point of 2, samples 1, 2, 3 give 1 at the 2 and 0 at the 3, so one crossing is
    // not reported twice.
    if (q > c && x <= c)
        out = -1;
    else if (q < c && x >= c)
        out = 1;
    setLogicOutput(b, out);
}

void crossDetectRunStart(Node* b) {
    if (!b->ext) createRecord(b);
    auto* rec = static_cast<CrossDetectRecord*>(b->ext);
    if (!rec) return;
    rec->lastSample = 0.0;
    rec->previousSample = 0.0;
    rec->lastSampleTime = simSettings().startTime;
}

void saveCrossDetectMemory(Node* b) {
    if (CrossDetectRecord* rec = crossDetectRecord(b)) {
        rec->savedLastSample = rec->lastSample;
        rec->savedPreviousSample = rec->previousSample;
        rec->savedLastSampleTime = rec->lastSampleTime;
    }
}

void restoreCrossDetectMemory(Node* b) {
    if (CrossDetectRecord* rec = crossDetectRecord(b)) {
        rec->lastSample = rec->savedLastSample;
        rec->previousSample = rec->savedPreviousSample;
        // The time must go back as well: after a try at 1.2, a retry at 1.1 would otherwise not
        // count as a new sample.
        rec->lastSampleTime = rec->savedLastSampleTime;
    }
}

namespace {

constexpr BlockBehavior kCrossDetect{
    .evaluate = evaluateCrossDetect,
    .run = {.runStart = crossDetectRunStart},
    .extension = {.create = createRecord},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerCrossDetectRoutines() { registerBlockBehavior("crossDetect", kCrossDetect); }

}  // namespace dvx
