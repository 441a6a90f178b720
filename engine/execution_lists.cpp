#include "engine/execution_lists.h"

#include "model/util/list.h"

namespace dvx {

namespace {

template <typename Fn>
void forEveryList(ExecutionLists& l, Fn fn) {
    for (List* list : {&l.executionList, &l.outputRunList, &l.stateBlocks, &l.unitDelays,
                       &l.timeDelays, &l.linearBlocks, &l.unknowns, &l.constraints,
                       &l.parameterUnknowns, &l.costBlocks, &l.importBlocks, &l.exportBlocks,
                       &l.crossDetectors, &l.sampleHolds})
        fn(*list);
}

void emptyList(List& list) {
    for (int i = 0; i < list.curSize; ++i) list.items[i] = nullptr;
    list.curSize = 0;
}

}  // namespace

ExecutionLists& executionLists() {
    static ExecutionLists lists;
    return lists;
}

void clearExecutionLists() {
    ExecutionLists& l = executionLists();
    forEveryList(l, emptyList);
    l.hasLimitedIntegrators = false;
    l.compiledExecution.clear();
    l.compiledOutputRun.clear();
    l.compiledInputs.clear();
    l.compiledViews.clear();
    l.compiledStates.clear();
    clearRunStore(l.store);
    ++l.generation;
    l.nativeStep = NativeStep{};
}

void invalidatePlan() { ++executionLists().generation; }

void resetExecutionListsForTests() {
    ExecutionLists& l = executionLists();
    forEveryList(l, [](List& list) { freeListItems(&list); });
    l.hasLimitedIntegrators = false;
    l.compiledExecution = {};
    l.compiledOutputRun = {};
    l.compiledInputs = {};
    l.compiledViews = {};
    l.compiledStates = {};
    // The blocks may be gone already: the store is dropped, not released.
    l.store = RunStore{};
    ++l.generation;
    l.nativeStep = {};
}

bool listContains(const List& list, const Node* block) {
    for (int i = 0; i < list.curSize; ++i)
        if (list.items[i] == block) return true;
    return false;
}

}  // namespace dvx
