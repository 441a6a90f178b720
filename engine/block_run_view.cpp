#include "engine/block_run_view.h"

#include "engine/execution_lists.h"
#include "engine/run_state.h"

namespace dvx {
namespace {

bool hasView(const CompiledBlock& entry) {
    return !entry.compiled && !entry.control && runViewFor(entry.block, entry.evaluate) != nullptr;
}

}  // namespace

BlockRunView runViewOf(const CompiledBlock& entry) {
    // The block's part as the block has it; the inputs from the entry's
    // arena (the copy of inSignals the table was compiled with).
    BlockRunView v = runViewOf(entry.block);
    v.in = entry.in;
    v.inCount = entry.inCount;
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
