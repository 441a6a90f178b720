// The clocked unit delay: latch on a clock pulse, store after the pass.
#include "blocks/unit_delay.h"

#include <string>

#include "engine/integrator_blocks.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"

namespace dvx {

namespace {

// Less than a whole step, so rounding in the accumulated time cannot make the next step's pulse
// look too early. With a step of 0.1 and a latch at 1.0, the next is accepted from 1.049 on.
constexpr double kLatchSpacing = 0.49;   // of a time step between two latches

void createRecord(Node* block) { block->ext = GALLOC(sizeof(UnitDelayRecord)); }

double setInitialCondition(Node* block) {
    const double* set = setParams(block);
    return set ? set[0] : 0.0;
}

}  // namespace

UnitDelayRecord* unitDelayRecord(Node* block) {
    if (!block || block->kind != kKindUnitDelay) return nullptr;
    if (!block->ext) createRecord(block);
    return static_cast<UnitDelayRecord*>(block->ext);
}

void unitDelayRunStart(Node* block) {
    UnitDelayRecord* rec = unitDelayRecord(block);
    if (!rec) return;
    const double initial = setInitialCondition(block);
    rec->stored = initial;
    block->out.type = kSigDouble;
    block->out.v.d = initial;
    block->aux.type = kSigDouble;
    block->aux.v.d = initial;
    // One step back lets a pulse at the start time itself latch: start 0 and step 0.1 give -0.1,
    // and 0 is past -0.1 + 0.049.
    rec->lastLatch = simSettings().startTime - simSettings().stepSize;
    // A latch left pending by an earlier run would otherwise overwrite the initial condition at
    // the first store.
    rec->flags &= static_cast<std::uint8_t>(~kUnitDelayLatchPending);
}

void evaluateUnitDelay(Node* block) {
    auto* rec = static_cast<UnitDelayRecord*>(block->ext);
    // The clock is tested by level, not by edge: held nonzero, it latches again whenever the
    // spacing has passed.
    if (!rec || logicValue(block, 1) == 0) return;
    RunState& run = runState();
    // The stages of RK2, RK4 and the others evaluate at fractions of the
    // step (the midpoint is half a step on, past the 0.49 spacing): a latch
    // there would clock the delay twice per step.
    if (run.stageDepth > 0) return;
    const double t = run.simTime;
    if (t < rec->lastLatch + kLatchSpacing * userTimeStep()) return;
    rec->lastLatch = t;
    rec->flags |= kUnitDelayLatchPending;
    run.unitDelayClocked = true;
    // The output is written only on a latch, so between pulses this routine leaves the previous
    // value standing.
    setOutput(block, rec->stored);
}

void unitDelayStore(Node* block) {
    auto* rec = static_cast<UnitDelayRecord*>(block->ext);
    if (!rec || !(rec->flags & kUnitDelayLatchPending)) return;
    // Input 2 is read here and not during evaluation, so chained delays on one clock shift one
    // sample each in whatever order they are evaluated. From initial 0 with inputs 5 then 7, the
    // pulses output 0 then 5, leaving 7 stored.
    rec->stored = readInput(block, 2);
    rec->flags &= static_cast<std::uint8_t>(~kUnitDelayLatchPending);
}

// There is one saved copy, so a second save replaces the first.
void saveUnitDelayMemory(Node* block) {
    auto* rec = static_cast<UnitDelayRecord*>(block->ext);
    if (!rec) return;
    rec->savedStored = rec->stored;
    rec->savedLastLatch = rec->lastLatch;
    if (rec->flags & kUnitDelayLatchPending)
        rec->flags |= kUnitDelaySavedPending;
    else
        rec->flags &= static_cast<std::uint8_t>(~kUnitDelaySavedPending);
}

// Needs an earlier save. The block's output is not part of the copy.
void restoreUnitDelayMemory(Node* block) {
    auto* rec = static_cast<UnitDelayRecord*>(block->ext);
    if (!rec) return;
    rec->stored = rec->savedStored;
    // If a later latch time stayed in place after time is set back, the spacing test would refuse
    // the repeated pulse.
    rec->lastLatch = rec->savedLastLatch;
    if (rec->flags & kUnitDelaySavedPending)
        rec->flags |= kUnitDelayLatchPending;
    else
        rec->flags &= static_cast<std::uint8_t>(~kUnitDelayLatchPending);
}

namespace {

bool delayCaption(const Node*, std::string& out) {
    out = "1/Z";
    return true;
}

// Input 1 the clock, input 2 the signal; the two are fixed.
std::uint8_t delayInputLabel(int port) { return port == 1 ? 'b' : 'x'; }

constexpr BlockBehavior kUnitDelay{
    .evaluate = evaluateUnitDelay,
    .run = {.runStart = unitDelayRunStart, .store = unitDelayStore},
    .extension = {.create = createRecord, .caption = delayCaption},
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = delayInputLabel},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerUnitDelayRoutines() { registerBlockBehavior("unitDelay", kUnitDelay); }

}  // namespace dvx
