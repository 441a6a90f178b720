// The clocked unit delay (unitDelay, kind 18): on each clock pulse it
// outputs the sample taken at the previous pulse, and takes a new sample
// after every block of the pass has been evaluated with the old output.
//
// Inputs: 1 the clock ('b', read as a logic value), 2 the signal ('x').
// Parameter: "Initial Condition".
//
// A pulse latches at most once per 0.49 user time step, so the several
// evaluations an integration method makes inside one step latch once. The
// latch only marks the block (latch pending) and raises the run's
// unitDelayClocked flag; the store step that follows the evaluation pass
// (evaluateAll) takes the new sample from input 2.
#pragma once

#include <cstdint>

#include "model/node.h"

namespace dvx {

enum UnitDelayFlag : std::uint8_t {
    kUnitDelayLatchPending = 0x01,
    kUnitDelaySavedPending = 0x02,   // the pending bit of the saved copy
};

struct UnitDelayRecord {
    std::uint8_t flags;
    double stored;           // the sample the next pulse outputs
    double lastLatch;        // time of the last latch
    double savedStored;      // copy kept by saveUnitDelayMemory
    double savedLastLatch;
};

// The record of a unit delay (made on first use), or null for other kinds.
UnitDelayRecord* unitDelayRecord(Node* block);

// Run start: stored sample, output and auxiliary value := the set "Initial
// Condition"; last latch := start time - time step; no latch pending.
void unitDelayRunStart(Node* block);
void evaluateUnitDelay(Node* block);
// After the evaluation pass: a pending latch takes input 2 as the stored
// sample.
void unitDelayStore(Node* block);

// Adaptive steps and snapshots: stored sample, latch time and pending bit.
void saveUnitDelayMemory(Node* block);
void restoreUnitDelayMemory(Node* block);

void registerUnitDelayRoutines();

}  // namespace dvx
