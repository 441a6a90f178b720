#include "engine/engine_hooks.h"

#include "engine/integration.h"
#include "engine/run_state.h"
#include "model/catalogue/block_params.h"
#include "model/node.h"

namespace dvx {

const KindRunSteps& kindRunSteps(int kind) { return kindBehavior(kind).run; }

void clearKindRunSteps() {
    forEachBehavior([](BlockBehavior& b) { b.run = BlockRunSteps{}; });
}

void runStartBlock(Node* block) {
    if (!block) return;
    const CurrentBlockScope current(block);
    if (isStateKind(block->kind)) {
        initialiseStateBlock(block);
        return;
    }
    const BlockRunSteps& steps = behaviorOf(block).run;
    if (steps.runStart) steps.runStart(block);
    if (kindUsesCommonRunStart(block->kind)) commonRunStart(block);
}

void runEndBlock(Node* block) {
    if (!block) return;
    const CurrentBlockScope current(block);
    if (const BlockStep end = behaviorOf(block).run.runEnd) end(block);
}

EngineHooks& engineHooks() {
    static EngineHooks hooks;
    return hooks;
}

void resetEngineHooksForTests() { engineHooks() = EngineHooks{}; }

}  // namespace dvx
