// Linearization of the diagram around its current state by finite
// differences: the state and derivative pointer lists and the A (and one C
// row) matrix computation of include/dravex_linearization.h, used by the
// linear-analysis library and by backward Euler at every step.
//
// Linear system blocks (transfer function, state space) keep their states
// in their own records; their module plugs in through LinearizationHooks:
// it lists a block's states and switches the blocks to analysis mode.
#pragma once

#include "dravex_linearization.h"
#include "model/node.h"

namespace dvx {

struct LinearizationHooks {
    // Appends the state and derivative pointers of one linear block, last
    // state first; nothing when the block has no state vector.
    void (*appendLinearStates)(Node* block, List* states, List* derivs) = nullptr;
    // _SETANALYZEMODE: the linear blocks compute derivatives (1) or step (0).
    void (*setAnalyzeMode)(int on) = nullptr;
};

LinearizationHooks& linearizationHooks();
void resetLinearizationHooksForTests();

// Perturbation base: the current step x 0.1.
double linearizationPerturbation();

// The address the derivative of integrator `block` is read from: the value
// of the element feeding input 1, or the zero constant's value.
double* integratorDerivativeAddress(Node* block);

// Full-diagram evaluations made by _CALCACMATRIX (benchmarks).
long long& linearizationEvaluations();

}  // namespace dvx
