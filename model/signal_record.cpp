/*
 * Manages the reference-counted records that hold block outputs. kNodeHasSignalRecord says whether
 * the block's out element holds a record pointer, so flag and pointer are set and cleared
 * together. Making or sharing a record first releases the one the block had, and the last release
 * frees it.
 */
#include "model/signal_record.h"

#include <cstddef>

#include "model/catalogue/block_type.h"
#include "model/util/pool.h"

namespace dvx {
namespace {

int& liveRecordCount() {
    static int count = 0;
    return count;
}

}  // namespace

bool needsSignalRecord(const Node* block) {
    switch (block->kind) {
    case kKindImport: case kKindExport: case kKindMap: case kKindVariable:
    case kKindNeuralNet: case kKindUserFunction: case kKindAddonEntry:
    case kKindDde: case kKindDdeReceive: case kKindDdeSend:
    case kKindTransferFunction: case kKindStateSpace:
        return true;
    case kKindCompound:
        return false;
    default:
        return block->outputs.curSize > 1;
    }
}

SignalRecord* signalRecord(const Node* block) {
    if (!block || !(block->flags2 & kNodeHasSignalRecord)) return nullptr;
    return block->out.v.record;
}

SignalRecord* makeSignalRecord(Node* block) {
    // Drops only this block's reference; other blocks sharing the old record keep it.
    releaseSignalRecord(block);
    const int count = block->outputs.curSize;
    // The struct already declares one element, so the size counts from the start of elems. With no
    // outputs, room for one element is still allocated while elemCount stays 0.
    const std::size_t size = offsetof(SignalRecord, elems) +
        sizeof(SigElem) * static_cast<std::size_t>(count > 0 ? count : 1);
    auto* record = static_cast<SignalRecord*>(GALLOC(static_cast<std::uint32_t>(size)));
    record->refCount = 1;
    record->elemCount = count;
    if (block->inputs.curSize > 0) {
        auto* in1 = static_cast<Wart*>(block->inputs.items[0]);
        record->source = in1->source;
    }
    for (int i = 0; i < count; ++i) record->elems[i].type = block->sigType;
    block->out.v.record = record;
    block->flags2 |= kNodeHasSignalRecord;
    ++liveRecordCount();
    return record;
}

void releaseSignalRecord(Node* block) {
    // Fetched before the flag is cleared, since signalRecord returns null without the flag.
    SignalRecord* record = signalRecord(block);
    block->flags2 &= static_cast<std::uint8_t>(~kNodeHasSignalRecord);
    block->out.v.d = 0;
    if (!record) return;
    if (--record->refCount <= 0) {
        GFREE(record);
        --liveRecordCount();
    }
}

void shareSignalRecord(Node* block, SignalRecord* record) {
    // Without this test, sharing a record the block already holds as sole owner would free it
    // before the count is raised.
    if (signalRecord(block) == record) return;
    releaseSignalRecord(block);
    ++record->refCount;
    block->out.v.record = record;
    block->flags2 |= kNodeHasSignalRecord;
}

void rebuildSignalRecord(Node* block) {
    if (block->flags2 & kNodeHasSignalRecord) makeSignalRecord(block);
}

int liveSignalRecords() { return liveRecordCount(); }

}  // namespace dvx
