/*
 * Holds the table that maps an integration method's code to its step, fused step and run-start
 * function, and the operations on single state blocks that the methods share. Euler is built in;
 * other methods enter through the register functions and are found again through the lookups,
 * which give null for an unknown code. The state-block functions keep the output, the start state
 * and the stage increments in the block's record consistent when a state is set, reset or
 * initialised.
 */
#include "engine/integration.h"

#include <cstring>

#include "dravex.h"

#include "engine/execution_lists.h"
#include "engine/run_state.h"
#include "engine/signal_input.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"

namespace dvx {

namespace {

constexpr int kFirstMethod = kMethodEuler;
// The codes are contiguous, so code minus kFirstMethod is the table index: 173 lands at index 3.
constexpr int kMethodCount = kMethodBackwardEuler - kMethodEuler + 1;

struct StepTable {
    // Only index 0, Euler, is filled here; the remaining entries are null until a method
    // registers.
    StepFunction steps[kMethodCount] = {eulerStep};
    // The fused form of steps[i], null when the method has none.
    FusedStepFunction fused[kMethodCount] = {eulerStepFused};
    MethodRunStart runStarts[kMethodCount] = {};
};

bool isMethodCode(int method) { return method >= kFirstMethod && method < kFirstMethod + kMethodCount; }

StepTable& stepTable() {
    static StepTable t;
    return t;
}

}  // namespace

bool applyResetRule(Node* block) {
    if (block->kind != kKindResetIntegrator || inputLogic(block, 2) == 0) return false;
    IntegrationRecord& rec = *integrationRecord(block);
    setState(block, inputValue(block, 3));
    readDerivative(block);
    const int method = simSettings().method;
    if (method == kMethodBulirschStoer) return true;
    // Below RK4 stage0 holds the bare derivative, from RK4 on the increment: d = 2 and h = 0.1
    // store 2 or 0.2. It is written after setState, which would clear it.
    const double h = method >= kMethodRK4 ? simSettings().stepSize : 1.0;
    rec.table[0] = derivativeOf(block) * h;
    return true;
}

IntegrationRecord* integrationRecord(Node* block) {
    // forEachStateBlock reads ext without allocating, so the record must exist before a pass runs.
    if (!block->ext) block->ext = GALLOC(sizeof(IntegrationRecord));
    return static_cast<IntegrationRecord*>(block->ext);
}

StepFunction stepFunctionFor(int method) {
    return isMethodCode(method) ? stepTable().steps[method - kFirstMethod] : nullptr;
}

bool registerStepFunction(int method, StepFunction step) {
    if (!isMethodCode(method)) return false;
    stepTable().steps[method - kFirstMethod] = step;
    // A fused form belongs to the step it was registered with.
    stepTable().fused[method - kFirstMethod] = nullptr;
    return true;
}

// Register the step first: registering it afterwards clears this entry.
bool registerFusedStepFunction(int method, FusedStepFunction fused) {
    if (!isMethodCode(method)) return false;
    stepTable().fused[method - kFirstMethod] = fused;
    return true;
}

FusedStepFunction fusedStepFunctionFor(StepFunction step) {
    if (!step) return nullptr;
    const StepTable& t = stepTable();
    // Searches by function pointer; if one step serves several codes, the lowest code's fused form
    // is returned.
    for (int i = 0; i < kMethodCount; ++i)
        if (t.steps[i] == step) return t.fused[i];
    return nullptr;
}

MethodRunStart methodRunStartFor(int method) {
    return isMethodCode(method) ? stepTable().runStarts[method - kFirstMethod] : nullptr;
}

bool registerMethodRunStart(int method, MethodRunStart prepare) {
    if (!isMethodCode(method)) return false;
    stepTable().runStarts[method - kFirstMethod] = prepare;
    return true;
}

void readDerivatives() { readDerivativesOf(executionLists()); }

void setState(Node* block, double v) {
    IntegrationRecord& rec = *integrationRecord(block);
    block->out.type = kSigDouble;
    block->out.v.d = v;
    rec.startState = v;
    // Stages from before the jump would otherwise mix into the new state; under Bulirsch-Stoer the
    // same elements belong to its extrapolation table and are left alone.
    if (simSettings().method != kMethodBulirschStoer)
        for (int s = 0; s < 4; ++s) rec.table[s] = 0.0;
}

void initialiseStateBlock(Node* block) {
    IntegrationRecord& rec = *integrationRecord(block);
    std::memset(rec.table, 0, sizeof rec.table);
    // Without set parameters the state starts at 0.
    const double* set = setParams(block);
    const double initial = set ? set[0] : 0.0;
    block->out.type = kSigDouble;
    block->out.v.d = initial;
    block->aux.type = kSigDouble;
    block->aux.v.d = 0.0;
    rec.startState = initial;
}

}  // namespace dvx
