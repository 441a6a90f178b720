// Saving and restoring the evaluation-time memory of blocks around an
// adaptive integration attempt.
#include "blocks/state_snapshot.h"

#include "blocks/cross_detect.h"
#include "blocks/sample_hold.h"
#include "blocks/time_delay.h"
#include "blocks/unit_delay.h"
#include "engine/execution_lists.h"

namespace dvx {

namespace {

void forEach(const List& list, void (*fn)(Node*)) {
    for (int i = 0; i < list.curSize; ++i) fn(static_cast<Node*>(list.items[i]));
}

}  // namespace

// Each record has room for one copy, so a second save replaces the first and saves cannot be
// nested.
void saveBlockMemories() {
    const ExecutionLists& l = executionLists();
    forEach(l.crossDetectors, saveCrossDetectMemory);
    forEach(l.unitDelays, saveUnitDelayMemory);
    forEach(l.sampleHolds, saveSampleHoldMemory);
    forEach(l.timeDelays, saveTimeDelayMemory);
}

// Needs a save before it. The delays and the sample-and-holds keep their copy after a restore, so
// one save serves several retries from the same state.
void restoreBlockMemories() {
    const ExecutionLists& l = executionLists();
    forEach(l.crossDetectors, restoreCrossDetectMemory);
    forEach(l.unitDelays, restoreUnitDelayMemory);
    forEach(l.sampleHolds, restoreSampleHoldMemory);
    forEach(l.timeDelays, restoreTimeDelayMemory);
}

}  // namespace dvx
