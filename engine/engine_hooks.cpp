#include "engine/engine_hooks.h"

#include "engine/integration.h"
#include "engine/run_state.h"
#include "model/catalogue/block_params.h"
#include "model/node.h"

namespace dvx {

namespace {

struct KindStepTable {
    KindRunSteps steps[256];
};

KindStepTable& table() {
    static KindStepTable t;
    return t;
}

}  // namespace

void setKindRunSteps(int kind, const KindRunSteps& steps) {
    if (kind < 0 || kind > 255) return;
    table().steps[kind] = steps;
}

const KindRunSteps& kindRunSteps(int kind) { return table().steps[kind & 0xFF]; }

void clearKindRunSteps() { table() = KindStepTable{}; }

void runStartBlock(Node* block) {
    if (!block) return;
    const CurrentBlockScope current(block);
    if (isStateKind(block->kind)) {
        initialiseStateBlock(block);
        return;
    }
    const KindRunSteps& steps = kindRunSteps(block->kind);
    if (steps.runStart) steps.runStart(block);
    if (kindUsesCommonRunStart(block->kind)) commonRunStart(block);
}

void runEndBlock(Node* block) {
    if (!block) return;
    const CurrentBlockScope current(block);
    const KindRunSteps& steps = kindRunSteps(block->kind);
    if (steps.runEnd) steps.runEnd(block);
}

EngineHooks& engineHooks() {
    static EngineHooks hooks;
    return hooks;
}

void resetEngineHooksForTests() { engineHooks() = EngineHooks{}; }

}  // namespace dvx
