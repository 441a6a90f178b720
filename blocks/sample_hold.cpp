// The clocked latch: follow input 2 while the clock is on, else hold.
#include "blocks/sample_hold.h"

#include <string>

#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"

namespace dvx {

namespace {

void createRecord(Node* block) { block->ext = GALLOC(sizeof(SampleHoldRecord)); }

}  // namespace

// Creates the record on first use, so it may allocate; a null block or one of another kind gives
// nullptr. The save and restore below read ext directly instead and never allocate.
SampleHoldRecord* sampleHoldRecord(Node* block) {
    if (!block || block->kind != kKindSampleHold) return nullptr;
    if (!block->ext) createRecord(block);
    return static_cast<SampleHoldRecord*>(block->ext);
}

void sampleHoldRunStart(Node* block) {
    // Called for its side effect: the record exists from here on, so a save during the run has
    // somewhere to store the output.
    sampleHoldRecord(block);
    const double* set = setParams(block);
    block->out.type = kSigDouble;
    // Without set parameters the output starts at 0.
    block->out.v.d = set ? set[0] : 0.0;
}

void evaluateSampleHold(Node* block) {
    // The output itself is the latch memory: with the clock at 0 nothing is written, so the
    // previous value stands and input 2 is not read.
    if (logicValue(block, 1) != 0) setOutput(block, readInput(block, 2));
}

void saveSampleHoldMemory(Node* block) {
    if (auto* rec = static_cast<SampleHoldRecord*>(block->ext)) rec->savedOutput = block->out.v.d;
}

// Puts back only the value, not the signal type; without a record the output stays as it is.
void restoreSampleHoldMemory(Node* block) {
    if (auto* rec = static_cast<SampleHoldRecord*>(block->ext)) block->out.v.d = rec->savedOutput;
}

namespace {

bool holdCaption(const Node*, std::string& out) {
    out = "S&H";
    return true;
}

// Input 1 the clock, input 2 the signal.
std::uint8_t holdInputLabel(int port) { return port == 1 ? 'b' : 'x'; }

constexpr BlockBehavior kSampleHold{
    .evaluate = evaluateSampleHold,
    .run = {.runStart = sampleHoldRunStart},
    .extension = {.create = createRecord, .caption = holdCaption},
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = 2, .inputLabel = holdInputLabel},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerSampleHoldRoutines() { registerBlockBehavior("sampleHold", kSampleHold); }

}  // namespace dvx
