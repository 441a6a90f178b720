#include "engine/evaluate.h"

#include "blocks/block_type.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/run_state.h"
#include "engine/signal_input.h"
#include "model/vectors.h"

namespace dvx {

namespace {

bool controlAllows(const SigElem* control) {
    if (!control) return true;
    return control->type == kSigInteger ? control->v.i != 0 : control->v.d != 0.0;
}

// The step path. The table is contiguous and in execution order; per block
// one store of the block being evaluated (read by SETBLOCKERR and the error
// report), a test that is almost always the same way, and one indirect
// call. Nothing else happens between two blocks.
int runCompiled(const std::vector<CompiledBlock>& table, RunState& run) {
    for (const CompiledBlock& entry : table) {
        run.currentBlock = entry.block;
        if (controlAllows(entry.control)) entry.evaluate(entry.block);
    }
    return static_cast<int>(table.size());
}

// A list that was not compiled: the same rules, resolved on the way.
int runGeneral(List* list) {
    RunState& run = runState();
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

bool isCompiledFor(const List* list, const std::vector<CompiledBlock>& table) {
    return static_cast<std::size_t>(list->curSize) == table.size() &&
           (table.empty() || static_cast<Node*>(list->items[0]) == table.front().block);
}

}  // namespace

int iterateNodeList(List* list) {
    if (!list) return 0;
    ExecutionLists& l = executionLists();
    if (list == &l.executionList && isCompiledFor(list, l.compiledExecution))
        return runCompiled(l.compiledExecution, runState());
    if (list == &l.outputRunList && isCompiledFor(list, l.compiledOutputRun))
        return runCompiled(l.compiledOutputRun, runState());
    return runGeneral(list);
}

void evaluateAll() {
    ExecutionLists& l = executionLists();
    RunState& run = runState();
    if (isCompiledFor(&l.executionList, l.compiledExecution))
        runCompiled(l.compiledExecution, run);
    else
        runGeneral(&l.executionList);
    if (!run.unitDelayClocked) return;
    const BlockStep store = kindRunSteps(kKindUnitDelay).store;
    if (!store) return;
    const List& delays = l.unitDelays;
    for (int i = 0; i < delays.curSize; ++i) store(static_cast<Node*>(delays.items[i]));
}

void evaluateOutputBlocks() {
    ExecutionLists& l = executionLists();
    if (isCompiledFor(&l.outputRunList, l.compiledOutputRun))
        runCompiled(l.compiledOutputRun, runState());
    else
        runGeneral(&l.outputRunList);
}

}  // namespace dvx
