#include "engine/block_run_view.h"

#include "engine/execution_lists.h"
#include "engine/run_state.h"
#include "model/catalogue/block_params.h"
#include "model/signal_record.h"

namespace dvx {
namespace {

// What a view holds besides its inputs.
void fillBlockPart(Node* block, BlockRunView& v) {
    v.block = block;
    if (SignalRecord* record = signalRecord(block)) {
        v.out = record->elems;
        v.outCount = record->elemCount;
    } else {
        v.out = &block->out;
        v.outCount = 1;
    }
    v.params = block->params;
    v.paramCount = blockParamCount(block);
    v.ext = block->ext;
}

bool hasView(const CompiledBlock& entry) {
    return !entry.compiled && !entry.control && runViewFor(entry.block, entry.evaluate) != nullptr;
}

}  // namespace

BlockRunView runViewOf(Node* block) {
    BlockRunView v;
    v.in = reinterpret_cast<const SigElem* const*>(block->inSignals.items);
    v.inCount = block->inSignals.curSize;
    fillBlockPart(block, v);
    return v;
}

BlockRunView runViewOf(const CompiledBlock& entry) {
    BlockRunView v;
    v.in = entry.in;
    v.inCount = entry.inCount;
    fillBlockPart(entry.block, v);
    return v;
}

void attachRunViews(ExecutionLists& l) {
    l.compiledViews.clear();
    std::size_t count = 0;
    for (const CompiledTable<CompiledBlock>* table : {&l.compiledExecution, &l.compiledOutputRun})
        for (const CompiledBlock& entry : table->entries) count += hasView(entry) ? 1 : 0;
    // Reserved whole, so that the entries' pointers into it stay valid.
    l.compiledViews.reserve(count);
    for (CompiledTable<CompiledBlock>* table : {&l.compiledExecution, &l.compiledOutputRun}) {
        for (CompiledBlock& entry : table->entries) {
            if (!hasView(entry)) continue;
            l.compiledViews.push_back({runViewFor(entry.block, entry.evaluate), runViewOf(entry)});
            entry.data = &l.compiledViews.back();
            entry.run = viewStep;
        }
    }
}

void viewStep(const CompiledBlock& entry) {
    runState().currentBlock = entry.block;
    const CompiledView& v = *static_cast<const CompiledView*>(entry.data);
    v.routine(v.view);
}

}  // namespace dvx
