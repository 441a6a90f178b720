// The clocked latch (sampleHold, kind 20): while the clock (input 1, as a
// logic value) is nonzero the output follows input 2; otherwise it holds.
// Parameter: "Initial Condition", the output until the first pulse.
#pragma once

#include "model/node.h"

namespace dvx {

// The held copy of the output kept for adaptive retries and snapshots.
struct SampleHoldRecord {
    double savedOutput;
};

SampleHoldRecord* sampleHoldRecord(Node* block);

// Run start: output := the set "Initial Condition" (the working value is
// left as it is).
void sampleHoldRunStart(Node* block);
void evaluateSampleHold(Node* block);

void saveSampleHoldMemory(Node* block);
void restoreSampleHoldMemory(Node* block);

void registerSampleHoldRoutines();

}  // namespace dvx
