// Euler (170): x := x + d h.
//
// First order, no extra evaluation per step. The cheapest method and the
// least accurate: the error per unit time shrinks only linearly with h, and
// it is unstable for stiff systems unless h is tiny. Use it for diagrams
// whose states are driven by discrete logic, or as a reference.
#include "engine/execution_lists.h"
#include "engine/integration.h"
#include "engine/sim_settings.h"

namespace dvx {

void eulerStep() {
    const double h = simSettings().stepSize;
    forEachStateBlock(executionLists(),
                      [h](Node* block, IntegrationRecord&) { block->out.v.d += derivativeOf(block) * h; });
}

// One pass: the derivative read and the move of each state.
void eulerStepFused(ExecutionLists& lists, RunState&, SimSettings& settings) {
    const double h = settings.stepSize;
    for (const CompiledState& s : lists.compiledStates.entries) {
        const double d = *s.derivativeValue;
        s.block->aux.type = kSigDouble;
        s.block->aux.v.d = d;
        s.block->out.v.d += d * h;
    }
}

}  // namespace dvx
