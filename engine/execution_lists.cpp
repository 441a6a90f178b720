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
    l.compiledStates.clear();
    l.nativeStep = NativeStep{};
}

void resetExecutionListsForTests() {
    ExecutionLists& l = executionLists();
    forEveryList(l, [](List& list) { freeListItems(&list); });
    l.hasLimitedIntegrators = false;
    l.compiledExecution = {};
    l.compiledOutputRun = {};
    l.compiledInputs = {};
    l.compiledStates = {};
    l.nativeStep = {};
}

bool listContains(const List& list, const Node* block) {
    for (int i = 0; i < list.curSize; ++i)
        if (list.items[i] == block) return true;
    return false;
}

}  // namespace dvx
