// Signal consumers.
#include "blocks/consumer_blocks.h"

#include "blocks/block_routines.h"
#include "blocks/plot_record.h"
#include "dravex_engine.h"
#include "engine/engine_hooks.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"
#include "model/util/host.h"

namespace dvx {

// Display and light share this routine: params[0] holds the value last shown, and a redraw is
// requested only when the input differs from it. Stop and error read input 1 as a logic value
// instead and end the run through STOPSIMULATION. The records below bind these routines, and
// registerConsumerRoutines also brings in the display blocks registered elsewhere.
void evaluateDisplay(Node* b) {
    const SigElem* in = inputSignal(b, 1);
    if (!in || !b->params) return;
    const double v = sigValue(in);
    if (v == b->params[0]) return;
    // The value is stored before the window is checked, so a block without a window still keeps it
    // current for displayRunEnd.
    b->params[0] = v;
    if (b->window) host().invalidateBlock(b);
}

void displayRunStart(Node* b) {
    if (b->window && !inputConnected(b, 1)) host().invalidateBlock(b);
}

void displayRunEnd(Node* b) {
    if (double* set = setParams(b)) set[0] = b->params[0];
    host().invalidateBlock(b);
}

void evaluateStop(Node* b) {
    const std::int16_t code = logicValue(b, 1);
    const RunState& run = runState();
    // The first stop wins, since a pending code or request blocks later ones. Zero and negative
    // codes do nothing.
    if (code > 0 && run.stopCode == kStopNone && run.stopRequest == 0) STOPSIMULATION(code);
}

void evaluateError(Node* b) {
    // Negative values count as errors too, unlike in evaluateStop.
    if (logicValue(b, 1) == 0) return;
    STOPSIMULATION(kStopHalt);
    b->flags |= kNodeHighlighted;
    host().invalidateBlock(b);
    noteBlockError();
}

namespace {

constexpr BlockBehavior kDisplay{
    .evaluate = evaluateDisplay, .run = {.runStart = displayRunStart, .runEnd = displayRunEnd}, .face = {FaceSize::numberField, kLabelPainter}, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
// There is no runEnd step here, so a light's set value is not overwritten by the run's last one.
constexpr BlockBehavior kLight{.evaluate = evaluateDisplay, .run = {.runStart = displayRunStart}, .face = {FaceSize::junction, "light"}, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
constexpr BlockBehavior kStop{.evaluate = evaluateStop, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
constexpr BlockBehavior kError{.evaluate = evaluateError, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};

}  // namespace

void registerConsumerRoutines() {
    registerBlockBehavior("display", kDisplay);
    registerBlockBehavior("light", kLight);
    registerBlockBehavior("stop", kStop);
    registerBlockBehavior("error", kError);
    registerDisplayBlocks();
}

}  // namespace dvx
