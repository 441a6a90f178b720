// Backward Euler (Stiff) (176): one Newton step of the implicit Euler rule
// x(t + h) = x + h f(t + h, x(t + h)), linearized at (t + h, x):
//   X := X + h (I - h A)^-1 F,   A = df/dx, F = f(t + h, X)
// with A by central differences (_CALCACMATRIX) and the inverse by
// Gauss-Jordan elimination. For a linear diagram this is exactly implicit
// Euler, X := (I - h A)^-1 X.
//
// First order, but stable for any step on stable linear systems: the method
// for stiff diagrams, whose fast modes force every explicit method to tiny
// steps. One evaluation plus 4 per state for the Jacobian and an n x n
// inversion per step, so it is the wrong choice for large non-stiff
// diagrams (RK4 is far cheaper per unit of accuracy), for diagrams whose
// derivatives are not smooth in the states (the Jacobian is meaningless at
// a switch), and when accuracy matters more than stability (it damps
// oscillations: an undamped oscillator decays).
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/linearization.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_params.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

// The method's vectors and matrix, sized at the start of every run to the
// number of state blocks (row i = state block i = its ID).
struct BackwardEulerState {
    int n = 0;
    Matrix* A = nullptr;
    Matrix* X = nullptr;   // states
    Matrix* F = nullptr;   // derivatives at (t + h, X)
    Matrix* T = nullptr;   // work: the Newton increment
    List stateList{};
    List derivList{};
};

BackwardEulerState& be() {
    static BackwardEulerState s;
    return s;
}

void freeMatrices(BackwardEulerState& st) {
    for (Matrix** m : {&st.A, &st.X, &st.F, &st.T}) {
        matFree(*m);
        *m = nullptr;
    }
}

void applyReset(Node*, IntegrationRecord&) {}

int vectorRow(const Node* block) {
    const double* set = setParams(const_cast<Node*>(block));
    return set ? static_cast<int>(set[1]) : -1;
}

// x := X[ID]; a reset integrator whose reset is on is held instead.
void takeNewState(Node* block, IntegrationRecord& rec) {
    const int row = vectorRow(block);
    if (row < 0 || row >= be().n) return;
    block->out.v.d = matGet(be().X, row, 0);
    rec.startState = block->out.v.d;
}

}  // namespace

void backwardEulerRunStart() {
    BackwardEulerState& st = be();
    List& states = executionLists().stateBlocks;
    freeMatrices(st);
    st.n = states.curSize;
    if (st.n == 0) return;
    st.A = matDecl(st.n, st.n);
    st.X = matDecl(st.n, 0);
    st.F = matDecl(st.n, 0);
    st.T = matDecl(st.n, 0);
    for (int i = 0; i < st.n; ++i) matAt(st.X, i, 0) = stateOf(static_cast<Node*>(states.items[i]));
    _GETSTATEDERIVLIST(&st.stateList, &st.derivList, &states, nullptr);
}

void setBackwardEulerState(Node* block, double v) {
    BackwardEulerState& st = be();
    const int row = vectorRow(block);
    if (st.X && row >= 0 && row < st.n) matAt(st.X, row, 0) = v;
}

void backwardEulerStep() {
    BackwardEulerState& st = be();
    List& states = executionLists().stateBlocks;
    if (st.n != states.curSize || !st.X) backwardEulerRunStart();
    const int n = st.n;
    if (n == 0) return;
    MatIndexBaseScope zeroBased(true);
    StageClock clock;
    const double h = clock.startStep();
    runState().simTime = clock.startTime() + h;
    evaluateStage();
    forEachStateBlock(applyReset);
    // The states may have been set since the last step (clamp, reset,
    // snapshot): the vector follows the blocks.
    for (int i = 0; i < n; ++i) {
        Node* block = static_cast<Node*>(states.items[i]);
        matAt(st.X, i, 0) = stateOf(block);
        matAt(st.F, i, 0) = derivativeOf(block);
    }
    _CALCACMATRIX(st.A, nullptr, nullptr, &executionLists().executionList, &st.stateList, &st.derivList);
    integrationCounters().evaluations += 4LL * n;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) matAt(st.A, r, c) = (r == c ? 1.0 : 0.0) - h * matGet(st.A, r, c);
    if (_GAUSSJORDAN(st.A, nullptr) != 0) return;   // "Singular Matrix" shown; the states stay
    matMulInto(st.T, st.A, st.F);
    for (int i = 0; i < n; ++i) matAt(st.X, i, 0) += h * matGet(st.T, i, 0);
    forEachStateBlock(takeNewState);
}

}  // namespace dvx
