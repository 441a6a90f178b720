// The linearization services: pointer lists, perturbation, and the Jacobian
// by central differences.
#include "engine/linearization.h"

#include <vector>

#include "engine/evaluate.h"
#include "engine/run_state.h"
#include "engine/signal_input.h"
#include "engine/sim_settings.h"
#include "model/variables.h"

namespace dvx {

namespace {

// With a step of 0.01 the base is 0.001.
constexpr double kPerturbationFactor = 0.1;    // of the step
constexpr double kRelativePerturbation = 0.01; // of the state

struct LinearizationState {
    LinearizationHooks hooks;
    // The three vectors live here rather than in the calculation, so repeated calls reuse their
    // storage; two calculations cannot overlap.
    std::vector<double> plus;     // derivatives with the state moved up
    std::vector<double> minus;    // and down
    std::vector<double> deltas;   // perturbation of every state
    long long evaluations = 0;
    // Its address is handed out as a derivative source, so it must stay 0.
    double zero = 0.0;            // derivative of an integrator without model
};

LinearizationState& lin() {
    static LinearizationState s;
    return s;
}

void fillList(List* list, int n) {
    _PREALLOCLIST(list, sizeof(void*), n);
    // Clears the whole capacity, not just n entries, so that no slot holds a stale pointer.
    for (int i = 0; i < list->maxSize; ++i) list->items[i] = nullptr;
    list->curSize = 0;
}

// An index past the end counts as no pointer, which evaluateTwice turns into a derivative of 0.
double* pointerAt(const List* list, int i) {
    return list && i < list->curSize ? static_cast<double*>(list->items[i]) : nullptr;
}

// The derivatives and y are copied out only after the second pass, because the next perturbation
// overwrites the signals they point to.
void evaluateTwice(List* blockList, std::vector<double>& out, const List* derivList, double* y, double& yOut) {
    iterateNodeList(blockList);
    iterateNodeList(blockList);
    lin().evaluations += 2;
    for (std::size_t j = 0; j < out.size(); ++j) {
        const double* d = pointerAt(derivList, static_cast<int>(j));
        out[j] = d ? *d : 0.0;
    }
    if (y) yOut = *y;
}

}  // namespace

LinearizationHooks& linearizationHooks() { return lin().hooks; }

void resetLinearizationHooksForTests() { lin().hooks = LinearizationHooks{}; }

double linearizationPerturbation() { return simSettings().stepSize * kPerturbationFactor; }

// Returns an address rather than a value, so that one list built before the perturbations shows
// the result of every later evaluation.
double* integratorDerivativeAddress(Node* block) {
    if (const SigElem* e = inputElement(block, 1)) return const_cast<double*>(&e->v.d);
    if (Node* zero = zeroConstBlock()) return &zero->out.v.d;
    return &lin().zero;
}

long long& linearizationEvaluations() { return lin().evaluations; }

}  // namespace dvx

extern "C" {

int32_t _GETSTATEDERIVLIST(List* stateList, List* derivList, List* stateBlocks, List* linearBlocks) {
    using namespace dvx;
    const LinearizationHooks& hooks = lin().hooks;
    if (hooks.setAnalyzeMode)
        hooks.setAnalyzeMode(1);
    // Set ahead of the null check, so even a call without lists switches the mode. It stays on at
    // return; the start of the next run clears it.
    runState().linearAnalysisMode = true;
    if (!stateList || !derivList) return 0;
    const int n = stateBlocks ? stateBlocks->curSize : 0;
    fillList(stateList, n);
    fillList(derivList, n);
    for (int i = 0; i < n; ++i) {
        Node* block = static_cast<Node*>(stateBlocks->items[i]);
        stateList->items[i] = &block->out.v.d;
        derivList->items[i] = integratorDerivativeAddress(block);
    }
    // The sizes must be set before the hook runs, since it appends the linear blocks' states
    // behind the integrators'. Entry i of both lists has to belong to the same state.
    stateList->curSize = derivList->curSize = n;
    if (!linearBlocks) return n;
    if (hooks.appendLinearStates)
        for (int i = 0; i < linearBlocks->curSize; ++i)
            hooks.appendLinearStates(static_cast<Node*>(linearBlocks->items[i]), stateList, derivList);
    return linearBlocks->curSize;
}

void _GETLINPERTURBATION(double* out) {
    if (out) *out = dvx::linearizationPerturbation();
}

// Fills A column by column: column i holds the change of every derivative per unit of state i.
// Each state costs four diagram evaluations, so 3 states take 12.
int _CALCACMATRIX(Matrix* A, Matrix* C, double* y, List* blockList, List* stateList, List* derivList) {
    using namespace dvx;
    LinearizationState& st = lin();
    const int n = stateList ? stateList->curSize : 0;
    st.plus.resize(n);
    st.minus.resize(n);
    st.deltas.resize(n);
    const double h = linearizationPerturbation();
    for (int i = 0; i < n; ++i) {
        double delta = kRelativePerturbation * *pointerAt(stateList, i);
        // The floor keeps the divisor away from zero for a state at or near 0. With h = 0.001, a
        // state of 5 moves by 0.05 and a state of 0 by 0.001.
        if (delta < h) delta = h;
        st.deltas[i] = delta;
    }
    const bool withC = C && y;
    for (int i = 0; i < n; ++i) {
        double* x = pointerAt(stateList, i);
        const double s = *x;
        const double delta = st.deltas[i];
        double yPlus = 0.0;
        double yMinus = 0.0;
        *x = s + delta;
        evaluateTwice(blockList, st.plus, derivList, withC ? y : nullptr, yPlus);
        *x = s - delta;
        evaluateTwice(blockList, st.minus, derivList, withC ? y : nullptr, yMinus);
        // For a derivative of -2x at x = 5 and delta 0.05, the two sides are -10.1 and -9.9, and
        // -0.2 / 0.1 gives -2.
        for (int j = 0; j < n; ++j) *MATREF(A, j, i) = (st.plus[j] - st.minus[j]) / (2.0 * delta);
        if (withC) *MATREF(C, 0, i) = (yPlus - yMinus) / (2.0 * delta);
        *x = s;
    }
    return 1;
}

}  // extern "C"
