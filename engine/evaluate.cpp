#include "engine/evaluate.h"

#include "engine/engine_hooks.h"
#include "engine/signal_input.h"
#include "model/catalogue/block_type.h"
#include "model/vectors.h"

namespace dvx {

// A list that was not compiled: the same rules, resolved on the way.
int evaluateUncompiled(List* list) {
    RunState& run = runState();
    const CurrentBlockScope outer(run.currentBlock);
    for (int i = 0; i < list->curSize; ++i) {
        Node* block = static_cast<Node*>(list->items[i]);
        if (!block) continue;
        run.currentBlock = block;
        if (block->control && getIndirectInputWart(block, 0) &&
            !controlAllows(getOutSigAddress(block, 0)))
            continue;
        if (block->kind == kKindUserFunction) {
            if (BlockStep fn = engineHooks().addonEvaluate) fn(block);
        } else if (block->blockType && block->blockType->evaluate) {
            block->blockType->evaluate(block);
        }
    }
    return list->curSize;
}

void storeUnitDelays(const ExecutionLists& l) {
    const BlockStep store = kindRunSteps(kKindUnitDelay).store;
    if (!store) return;
    const List& delays = l.unitDelays;
    for (int i = 0; i < delays.curSize; ++i) store(static_cast<Node*>(delays.items[i]));
}

void walkReleasedStore(const CompiledTable<CompiledBlock>& table, RunState& run) {
    Node* const outer = run.currentBlock;
    copyIntoRunStore(*table.store);
    walkCompiledTable(table);
    copySignalsOutOfRunStore(*table.store);
    run.currentBlock = outer;
}

void gatedStep(const CompiledBlock& entry) {
    // Tested before the block is noted, so a block gated off leaves currentBlock unchanged, unlike
    // in evaluateUncompiled().
    if (!controlAllows(entry.control)) return;
    runState().currentBlock = entry.block;
    if (entry.compiled)
        entry.compiled(entry);
    else
        entry.evaluate(entry.block);
}

void callRoutine(const CompiledBlock& entry) {
    runState().currentBlock = entry.block;
    entry.evaluate(entry.block);
}

extern "C" void callCompiledEntry(const void* entries, int index) {
    const CompiledBlock& entry = static_cast<const CompiledBlock*>(entries)[index];
    entry.run(entry);
}

int iterateNodeList(List* list) {
    if (!list) return 0;
    ExecutionLists& l = executionLists();
    if (list == &l.executionList && l.compiledExecution.describes(*list)) {
        runCompiledTable(l.compiledExecution);
        // Counts the list, not the table, which may hold fewer entries, so both paths return the
        // same number.
        return list->curSize;
    }
    if (list == &l.outputRunList && l.compiledOutputRun.describes(*list)) {
        runCompiledTable(l.compiledOutputRun);
        return list->curSize;
    }
    return evaluateUncompiled(list);
}

void evaluateAll() { evaluateAllOf(executionLists(), runState()); }

void evaluateOutputBlocks() { evaluateOutputBlocksOf(executionLists(), runState()); }

}  // namespace dvx
