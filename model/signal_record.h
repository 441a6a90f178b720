// Shared, reference-counted output storage (SignalRecord) of blocks with
// several outputs, variables, file blocks and the other kinds listed below.
// Same-named variables share one record; it is freed when the last owner
// lets it go.
#pragma once

#include "model/node.h"

namespace dvx {

// True when a block like this one gets a record: more than one output (not a
// compound), or kind 3, 4, 47, 60, 62, 65, 66, 67, 68, 69, 72 or 73.
bool needsSignalRecord(const Node* block);

// The block's record, or null when it has none (hasSignalRecord clear).
SignalRecord* signalRecord(const Node* block);

// Gives the block a fresh record (reference count 1, source = the source of
// input 1, one element per output typed sigType) and sets hasSignalRecord.
// A record the block already had is released first.
SignalRecord* makeSignalRecord(Node* block);

// Reference count - 1 (freed at 0); the block loses hasSignalRecord and its
// out element no longer points to a record.
void releaseSignalRecord(Node* block);

// Makes `block` share `record` (count + 1) after releasing its own record.
void shareSignalRecord(Node* block, SignalRecord* record);

// After connector changes: release and make a new record (no-op for a block
// without one).
void rebuildSignalRecord(Node* block);

// Number of live records (tests: nothing leaks).
int liveSignalRecords();

}  // namespace dvx
