// The crossing detector (crossDetect, kind 61): 1 on the first evaluation at
// or after an upward crossing of its "Cross Point", -1 after a downward one,
// else 0 (16-bit integer output).
//
// Its only memory is the private record below (the block's extension
// record). A new sample is taken when the simulation time has moved on by
// more than 1% of the time step since the last one; further evaluations
// within the same time step (integration stages) compare against the sample
// of the previous step.
#pragma once

#include "model/node.h"

namespace dvx {

struct CrossDetectRecord {
    double lastSample;
    double previousSample;
    double lastSampleTime;
    // Copy kept while an adaptive step tries a step size and may retry.
    double savedLastSample;
    double savedPreviousSample;
    double savedLastSampleTime;
};

// The record of a crossing detector, or null for other blocks.
CrossDetectRecord* crossDetectRecord(const Node* block);

void evaluateCrossDetect(Node* block);

// Run start (before the common run-start step): last sample := 0, time of
// last sample := the start time.
void crossDetectRunStart(Node* block);

// Adaptive integration: save the memory at the start of a step, restore it
// before each retry.
void saveCrossDetectMemory(Node* block);
void restoreCrossDetectMemory(Node* block);

}  // namespace dvx
