// Euler (170): x := x + d h.
//
// First order, no extra evaluation per step. The cheapest method and the
// least accurate: the error per unit time shrinks only linearly with h, and
// it is unstable for stiff systems unless h is tiny. Use it for diagrams
// whose states are driven by discrete logic, or as a reference.
#include "engine/integration.h"
#include "engine/integration_methods.h"
#include "engine/sim_settings.h"

namespace dvx {

namespace {

template <class States>
void eulerPass(const States& states) {
    const double h = states.settings.stepSize;
    states.lastMove([h](double& x, auto&, double d) { x += d * h; });
}

}  // namespace

void eulerStep() { eulerPass(twoPassStates()); }

void eulerStepFused(ExecutionLists& lists, RunState& run, SimSettings& settings) {
    eulerPass(FusedStates{run, settings, lists});
}

}  // namespace dvx
