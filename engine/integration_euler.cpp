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

}  // namespace dvx
