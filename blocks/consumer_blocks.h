// Signal consumers: display, light, stop and error, with the run-start and
// end-of-run steps of display and light. plot, stripChart and meter are
// registered from here too (blocks/plot_record.h, blocks/meter_record.h).
#pragma once

#include "model/node.h"

namespace dvx {

// display and light: a connected input 1 that differs from the working
// "Value" is stored there and the face redrawn at once.
void evaluateDisplay(Node* block);
// Run start: the working values are not refreshed; an unconnected block
// with a window redraws its face showing its "Value".
void displayRunStart(Node* block);
// display, end of run: the set "Value" := the working "Value", redrawn.
void displayRunEnd(Node* block);

// stop: the logic value of input 1, when above 0 and no stop is pending,
// requests a stop with it (1 restarts an automatic-restart series, 2 and
// above halt).
void evaluateStop(Node* block);
// error: a nonzero logic value of input 1 halts the run and marks the block
// (not its compounds); the batch run then ends with the block-error code.
void evaluateError(Node* block);

}  // namespace dvx
