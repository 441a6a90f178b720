// The linearization services: pointer lists, perturbation size and the A
// and C matrices by central differences.
#include <vector>

#include "dravex_linearization.h"
#include "engine/linearization.h"
#include "engine/walktree/order.h"
#include "integration_fixture.h"
#include "model/util/list.h"
#include "numerics/matrix.h"

namespace dvx::test {
namespace {

// Holds the lists and matrices a test fills, so that TearDown releases them even when an ASSERT
// leaves the test body early.
class Linearization : public IntegrationTest {
protected:
    List states{};
    List derivs{};
    Matrix* A = nullptr;
    Matrix* C = nullptr;

    void TearDown() override {
        matFree(A);
        matFree(C);
        freeListItems(&states);
        freeListItems(&derivs);
        // Hooks set by one test would otherwise stay in force for the tests after it.
        resetLinearizationHooksForTests();
        IntegrationTest::TearDown();
    }
    // An integrator fed by gain k of its own output, ordered, at state x0.
    Node* selfFed(double k, double x0, Node** gainOut = nullptr) {
        Node* x = integrator(0.0);
        Node* g = gain(k);
        wire(x, g);
        wire(g, x);
        observe(x);
        order(false);
        // The value set here is the point the matrices are taken at. The integrator's own initial
        // condition stays 0.
        x->out.v.d = x0;
        if (gainOut) *gainOut = g;
        return x;
    }
    // Reads the state blocks from the execution lists, so order() has to come first, as in
    // selfFed().
    std::int32_t lists() { return _GETSTATEDERIVLIST(&states, &derivs, &executionLists().stateBlocks, nullptr); }
};

// The state count came back in 16 bits: 40,000 states gave -25,536.
TEST_F(Linearization, StateListsOfMoreThan32767StatesCountThemAll) {
    List stateBlocks{};
    for (int i = 0; i < 40000; ++i) _ADDLISTMEMBER(&stateBlocks, integrator(0.0));
    EXPECT_EQ(_GETSTATEDERIVLIST(&states, &derivs, &stateBlocks, nullptr), 40000);
    EXPECT_EQ(states.curSize, 40000);
    EXPECT_EQ(derivs.curSize, 40000);
    // A state entry points at the block's output value itself, so writing through the list moves
    // the block's state.
    EXPECT_EQ(states.items[39999], &static_cast<Node*>(stateBlocks.items[39999])->out.v.d);
    freeListItems(&stateBlocks);
}

TEST_F(Linearization, PerturbationIsATenthOfTheStep) {
    simSettings().stepSize = 0.05;
    double h = 0;
    _GETLINPERTURBATION(&h);
    EXPECT_DOUBLE_EQ(h, 0.005);
}

TEST_F(Linearization, SelfFedIntegratorGivesItsGainAndAnOutputRow) {
    simSettings().stepSize = 0.05;
    Node* g = nullptr;
    Node* x = selfFed(-2.5, 5.0, &g);
    ASSERT_EQ(lists(), 1);
    EXPECT_EQ(states.items[0], &x->out.v.d);
    A = matDecl(1, 1);
    C = matDecl(1, 1);
    std::vector<double> seen;
    // The observer runs before the gain computes, so it records the perturbed state. It holds a
    // reference to the local vector: no gain may be evaluated between the end of the test body and
    // the counter's reset in TearDown.
    gainCounter().observer = [&](Node* b) { seen.push_back(sigValue(static_cast<const SigElem*>(b->inSignals.items[0]))); };
    EXPECT_EQ(_CALCACMATRIX(A, C, &g->out.v.d, &executionLists().executionList, &states, &derivs), 1);
    EXPECT_NEAR(matGet(A, 0, 0), -2.5, 1e-12);
    // The observed output is the gain, which is also the integrator's input, so C equals A here.
    EXPECT_NEAR(matGet(C, 0, 0), -2.5, 1e-12);
    // delta = 0.01 x 5: two evaluations on each side, the state put back.
    EXPECT_EQ(seen, (std::vector<double>{5.05, 5.05, 4.95, 4.95}));
    EXPECT_EQ(x->out.v.d, 5.0);
}

TEST_F(Linearization, NegativeStateIsPerturbedByTheBase) {
    simSettings().stepSize = 0.05;
    selfFed(3.0, -3.0);
    lists();
    A = matDecl(1, 1);
    std::vector<double> seen;
    gainCounter().observer = [&](Node* b) { seen.push_back(sigValue(static_cast<const SigElem*>(b->inSignals.items[0]))); };
    _CALCACMATRIX(A, nullptr, nullptr, &executionLists().executionList, &states, &derivs);
    ASSERT_EQ(seen.size(), 4u);
    // The base is 0.05 / 10 = 0.005, giving -3 + 0.005 and -3 - 0.005. One percent of the state's
    // magnitude would have given -2.97 and -3.03.
    EXPECT_NEAR(seen[0], -2.995, 1e-12);
    EXPECT_NEAR(seen[2], -3.005, 1e-12);
    EXPECT_NEAR(matGet(A, 0, 0), 3.0, 1e-9);
}

TEST_F(Linearization, UnconnectedIntegratorHasAZeroColumn) {
    simSettings().stepSize = 0.1;
    Node* free = integrator(1.0);
    Node* fed = integrator(0.0);
    Node* g = gain(4.0);
    wire(free, g);
    wire(g, fed);
    observe(fed);
    order(false);
    ASSERT_EQ(lists(), 2);
    A = matDecl(2, 2);
    _CALCACMATRIX(A, nullptr, nullptr, &executionLists().executionList, &states, &derivs);
    // Matrix indices come from the blocks' own parameters, so the test does not depend on the
    // order in which the states were listed.
    const int row = static_cast<int>(setParams(fed)[1]);
    const int col = static_cast<int>(setParams(free)[1]);
    // The derivative of fed is 4 times the state of free. The row of free is zero because nothing
    // drives its input.
    EXPECT_NEAR(matGet(A, row, col), 4.0, 1e-9);
    EXPECT_EQ(matGet(A, col, col), 0.0);
    EXPECT_EQ(matGet(A, col, row), 0.0);
    EXPECT_EQ(matGet(A, row, row), 0.0);
}

// A stand-in for a linear block with three states s[0..2] and derivatives.
struct FakeLinearBlock {
    double s[3];
    double ds[3];
};
// At namespace scope because the lists keep pointers into it after the hook returns.
FakeLinearBlock fakeLinear;

void appendFake(Node*, List* st, List* dv) {
    // Both lists are filled in the same order, so a state and its derivative share an index.
    for (int k = 2; k >= 0; --k) {
        _ADDLISTMEMBER(st, &fakeLinear.s[k]);
        _ADDLISTMEMBER(dv, &fakeLinear.ds[k]);
    }
}

TEST_F(Linearization, LinearBlockStatesFollowInReverseOrderAndCountLinearBlocks) {
    linearizationHooks().appendLinearStates = appendFake;
    // Static so that the lambda can set it without a capture; -1 shows that the hook was never
    // called.
    static int analyzeMode = -1;
    linearizationHooks().setAnalyzeMode = [](int on) { analyzeMode = on; };
    Node* x = selfFed(1.0, 0.0);
    List linear{};
    _ADDLISTMEMBER(&linear, x);   // any block: the hook decides what it holds
    EXPECT_EQ(_GETSTATEDERIVLIST(&states, &derivs, &executionLists().stateBlocks, &linear), 1);
    // One integrator state plus the three from the hook, although the call returned 1.
    ASSERT_EQ(states.curSize, 4);
    EXPECT_EQ(states.items[0], &x->out.v.d);
    EXPECT_EQ(states.items[1], &fakeLinear.s[2]);
    EXPECT_EQ(states.items[3], &fakeLinear.s[0]);
    EXPECT_EQ(derivs.items[1], &fakeLinear.ds[2]);
    EXPECT_EQ(analyzeMode, 1);

    // No state blocks: the count is still that of the linear blocks.
    List none{};
    EXPECT_EQ(_GETSTATEDERIVLIST(&states, &derivs, &none, &linear), 1);
    // Three entries, not 4 + 3: the second call starts the lists afresh.
    EXPECT_EQ(states.curSize, 3);
    freeListItems(&linear);
}

}  // namespace
}  // namespace dvx::test
