// The integrators' state rules: derivative capture, state setting and the
// limit pass.
#include "engine/integrator_blocks.h"

#include "engine/execution_lists.h"
#include "engine/integration.h"
#include "engine/integration_methods.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"

namespace dvx {

namespace {

// The kind test comes first because input 2 means something else elsewhere: on a limited
// integrator it is the upper limit.
bool resetIsOn(const Node* block) {
    return block->kind == kKindResetIntegrator && logicValue(block, 2) != 0;
}

}  // namespace

void captureDerivative(Node* block) {
    if (!resetIsOn(block)) {
        readDerivative(block);
        return;
    }
    setIntegratorState(block, readInput(block, 3));
    readDerivative(block);
    const int method = simSettings().method;
    // Bulirsch-Stoer overwrites table[0] in its row 0, so there is nothing to seed.
    if (method == kMethodBulirschStoer) return;
    // Trapezoidal reads table[0] as a plain slope, while RK4 keeps slope times step there: slope 3
    // at stepSize 0.1 is stored as 3 or as 0.3.
    const double scale = method >= kMethodRK4 ? simSettings().stepSize : 1.0;
    integrationRecord(block)->table[0] = derivativeOf(block) * scale;
}

void setIntegratorState(Node* block, double v) {
    setState(block, v);
    if (simSettings().method == kMethodBackwardEuler) setBackwardEulerState(block, v);
}

// The upper limit wins when the limits cross: with upper 1 and lower 2, x = 3 becomes 1. A NaN
// state fails both comparisons and stays.
void applyIntegratorLimits() {
    const List& states = executionLists().stateBlocks;
    for (int i = 0; i < states.curSize; ++i) {
        Node* block = static_cast<Node*>(states.items[i]);
        if (block->kind == kKindLimitedIntegrator) {
            const double x = stateOf(block);
            const double upper = readInput(block, 2);
            if (x > upper)
                setIntegratorState(block, upper);
            else if (const double lower = readInput(block, 3); x < lower)
                setIntegratorState(block, lower);
        } else if (resetIsOn(block)) {
            captureDerivative(block);
        }
    }
}

// Methods shorten stepSize during their stages (RK4 with h = 0.1 sets 0.05), so an active run
// answers with baseStep.
double userTimeStep() {
    const RunState& run = runState();
    return run.active && run.baseStep > 0.0 ? run.baseStep : simSettings().stepSize;
}

}  // namespace dvx
