// Linear blocks in runs: step responses against the exact zero-order-hold
// recursion (SciPy's expm of the augmented matrix, tests/data/linear), a
// two-input two-output block from a MAT-file, a discrete system updating
// once per dT, analysis mode and linearization, Snap States, copies and the
// diagram file records.
#include <cmath>
#include <map>

#include "engine/read_input.h"
#include "engine/linearization.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "linear/linear_fixture.h"
#include "model/clone.h"

namespace dvx::test {
namespace {

constexpr double kStep = 0.05;

// Every display records (time, input 1) when it is evaluated.
std::map<const Node*, std::vector<std::pair<double, double>>>& recorded() {
    static std::map<const Node*, std::vector<std::pair<double, double>>> r;
    return r;
}
void recordDisplay(Node* b) { recorded()[b].emplace_back(runState().simTime, readInput(b, 1)); }

// Sources: "ramp" blocks give u1 = sin(t) (the first made) and a step of
// 1 from t = 3 h (the second).
std::vector<const Node*>& sources() {
    static std::vector<const Node*> s;
    return s;
}
void sourceValue(Node* b) {
    const double t = runState().simTime;
    const long k = std::lround(t / kStep);
    b->out.type = kSigDouble;
    b->out.v.d = b == sources()[0] ? std::sin(k * kStep) : (k >= 3 ? 1.0 : 0.0);
}

class LinearRun : public LinearTest {
protected:
    void SetUp() override {
        LinearTest::SetUp();
        recorded().clear();
        sources().clear();
        attach("display", recordDisplay);
    }
    Node* display(Node* from, int port = 1) {
        Node* d = make("display");
        EXPECT_EQ(connectWarts(outputWart(from, port), inputWart(d, 1)), 1);
        return d;
    }
    // The recorded samples of display d at the step times, one per step.
    static std::vector<double> samples(const Node* d) {
        std::vector<double> out;
        for (const auto& [t, v] : recorded()[d]) {
            const long k = std::lround(t / kStep);
            if (static_cast<long>(out.size()) == k) out.push_back(v);
        }
        return out;
    }
    static void expectSequence(const std::vector<double>& got, const Dense& want, int column, std::size_t count) {
        ASSERT_GE(got.size(), count);
        ASSERT_GE(static_cast<std::size_t>(want.rows), count);
        for (std::size_t k = 0; k < count; ++k) {
            const double w = want(static_cast<int>(k), column);
            EXPECT_NEAR(got[k], w, 1e-12 * std::max(1.0, std::fabs(w))) << "step " << k;
        }
    }
};

TEST_F(LinearRun, ThirdOrderStepResponseIsTheExactZeroOrderHold) {
    struct Case { const char* num; const char* fixture; };
    const Case cases[] = {{"2 6 2", "tf3Step"}, {"1 0 2 5", "tf3ProperStep"}};
    for (const Case& k : cases)
        for (int method : {kMethodEuler, kMethodTrapezoidal, kMethodRK2, kMethodRK4}) {
            SCOPED_TRACE(std::string(k.fixture) + " method " + std::to_string(method));
            resetModelForTests();
            recorded().clear();
            setRange(0, 59 * kStep, kStep, method);
            Node* one = make("const");
            setParam(one, 0, 1.0);
            Node* tf = make("transferFunction");
            setPolynomial(tf, 1, k.num, "1 4 6 4");
            wire(one, tf);
            // An integrator makes the multi-stage methods evaluate between
            // steps; the block must not act at those evaluations.
            Node* integ = make("integrator");
            wire(tf, integ);
            Node* d = display(tf);
            display(integ);
            goCommand();
            ASSERT_EQ(runState().stopCode, kStopNone) << hostLog().lastMessage();
            expectSequence(samples(d), ref(k.fixture), 0, 60);
        }
}

TEST_F(LinearRun, TwoInputTwoOutputBlockMatchesTheExactRecursion) {
    for (int method : {kMethodEuler, kMethodRK2}) {
        SCOPED_TRACE(method);
        resetModelForTests();
        recorded().clear();
        sources().clear();
        setRange(0, 59 * kStep, kStep, method);
        attach("ramp", sourceValue);
        Node* sine = make("ramp");
        Node* step = make("ramp");
        sources() = {sine, step};
        Node* ss = systemFrom("stateSpace", linearDataDir() + "mimo.mat");
        ASSERT_EQ(ss->inputs.curSize, 2);
        // Turned by the reader: port 1 is the file's input 2, and so on.
        wire(step, ss, 1);
        wire(sine, ss, 2);
        Node* y2 = display(ss, 1);
        Node* y1 = display(ss, 2);
        Node* integ = make("integrator");
        wire(sine, integ);
        display(integ);
        goCommand();
        ASSERT_EQ(runState().stopCode, kStopNone) << hostLog().lastMessage();
        expectSequence(samples(y1), ref("mimoResponse"), 0, 60);
        expectSequence(samples(y2), ref("mimoResponse"), 1, 60);
    }
}

// dT 0.1 in a run with step 0.05: the block acts at every other step, its
// outputs hold in between, and it steps with A and B as they are.
TEST_F(LinearRun, DiscreteSystemUpdatesOncePerDt) {
    setRange(0, 59 * kStep, kStep);
    attach("ramp", sourceValue);
    Node* sine = make("ramp");
    Node* step = make("ramp");
    sources() = {sine, step};
    Node* ss = systemFrom("stateSpace", linearDataDir() + "mimo.mat");
    rec(ss)->flags |= kLinearDiscrete;
    rec(ss)->sampleTime = 2 * kStep;
    wire(step, ss, 1);
    wire(sine, ss, 2);
    Node* y1 = display(ss, 2);
    Node* y2 = display(ss, 1);
    goCommand();
    const std::vector<double> s1 = samples(y1), s2 = samples(y2);
    ASSERT_EQ(s1.size(), 60u);
    const Dense& want = ref("mimoDiscrete");
    for (std::size_t k = 0; k < 60; ++k) {
        const int update = static_cast<int>(k / 2);
        EXPECT_NEAR(s1[k], want(update, 0), 1e-13 * std::max(1.0, std::fabs(want(update, 0)))) << k;
        EXPECT_NEAR(s2[k], want(update, 1), 1e-13 * std::max(1.0, std::fabs(want(update, 1)))) << k;
    }
    EXPECT_EQ(rec(ss)->period, 2 * kStep);
}

TEST_F(LinearRun, AnalysisModeGivesTheDerivativeAndTheLinearization) {
    setRange(0, 0.5, kStep);
    Node* ss = systemFrom("stateSpace", linearDataDir() + "mimo.mat");
    display(ss, 1);
    display(ss, 2);
    goCommand();
    LinearSystemRecord* r = rec(ss);
    ASSERT_NE(r->x, nullptr);
    List states{}, derivs{};
    EXPECT_EQ(_GETSTATEDERIVLIST(&states, &derivs, &lists().stateBlocks, &lists().linearBlocks), 1);
    EXPECT_TRUE(linearAnalysisMode());
    ASSERT_EQ(states.curSize, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(states.items[i], &r->x[2 - i]);
        EXPECT_EQ(derivs.items[i], &r->xDot[2 - i]);
    }
    // Evaluations in analysis mode leave x and fill x' = A x (inputs 0).
    const std::vector<double> x(r->x, r->x + 3);
    evaluateLinearSystem(ss);
    for (int i = 0; i < 3; ++i) {
        double want = 0;
        for (int j = 0; j < 3; ++j) want += matGet(r->a, i, j) * x[j];
        EXPECT_NEAR(r->xDot[i], want, 1e-15);
        EXPECT_EQ(r->x[i], x[i]);
    }
    Matrix* a = MATDECL(3, 3);
    EXPECT_EQ(_CALCACMATRIX(a, nullptr, nullptr, &lists().executionList, &states, &derivs), 1);
    const Dense original = ref("mimoA");
    // The list is last state first and the file's states are turned: the
    // Jacobian is the file's A as written.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(matGet(a, i, j), original(i, j), 1e-9) << i << "," << j;
    GFREE(a);
    freeListItems(&states);
    freeListItems(&derivs);
    _SETANALYZEMODE(0);
    EXPECT_FALSE(linearAnalysisMode());
    _SETANALYZEMODE(1);
    goCommand();   // every run start switches it off
    EXPECT_FALSE(linearAnalysisMode());
}

TEST_F(LinearRun, SnapStatesStartsTheNextRunFromTheState) {
    setRange(0, 1, kStep);
    Node* one = make("const");
    setParam(one, 0, 1.0);
    Node* tf = make("transferFunction");
    setPolynomial(tf, 1, "1", "1 3 2");
    wire(one, tf);
    Node* d = display(tf);
    goCommand();
    const std::vector<double> x(rec(tf)->x, rec(tf)->x + 2);
    snapStatesCommand();
    EXPECT_EQ(list(rec(tf)->initialValue), x);
    recorded().clear();
    goCommand();
    // First output of the new run: C x (D = 0).
    EXPECT_NEAR(samples(d).at(0), matGet(rec(tf)->c, 0, 0) * x[0] + matGet(rec(tf)->c, 0, 1) * x[1], 1e-15);
}

TEST_F(LinearRun, CopyKeepsTheSystemAndEmptiesTheRunState) {
    setRange(0, 1, kStep);
    Node* tf = make("transferFunction");
    setPolynomial(tf, 3, "1 2", "1 5 6");
    rec(tf)->flags |= kLinearDiscrete;
    rec(tf)->sampleTime = 0.2;
    prepareSystem(tf);
    Node* copy = cloneBlock(tf);
    ASSERT_NE(copy, nullptr);
    const LinearSystemRecord* c = rec(copy);
    ASSERT_NE(c, rec(tf));
    EXPECT_EQ(dense(c->a).v, dense(rec(tf)->a).v);
    EXPECT_NE(c->a, rec(tf)->a);
    EXPECT_EQ(list(c->numerator), list(rec(tf)->numerator));
    EXPECT_EQ(c->sampleTime, 0.2);
    EXPECT_TRUE(c->flags & kLinearDiscrete);
    EXPECT_EQ(c->x, nullptr);
    EXPECT_EQ(c->phi, nullptr);
}

TEST_F(LinearRun, DiagramRecordsRoundTrip) {
    const std::string header = "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\n";
    const std::string mimo = linearDataDir() + "mimo.mat";
    const std::string text = header +
        "N.1=\"transferFunction\"*1x1\r\nXD=0.25\r\nXg=2.5\r\nXn=\"0 0 1 \"\r\nXd=\"1 2 1 \"\r\nXi=\"0 1 \"\r\n"
        "N.2=\"transferFunction\"*10x1\r\nXg=1\r\nXn=\"1 \"\r\nXd=\"1 1 \"\r\nXi=\"\"\r\n"
        "N.3=\"stateSpace\"*20x1#2,2\r\nn=\"" + mimo + "\"\r\nXm\r\n"
        "N.4=\"transferFunction\"*30x1\r\nXg=1\r\nXn=\"1 2x\"\r\nXd=\"1 3 \"\r\n";
    ASSERT_EQ(loadDiagramFromText(text, false), 1) << hostLog().lastMessage();
    EXPECT_TRUE(hostLog().sawMessage("Unknown number '2x'"));
    auto block = [](int id) { return static_cast<Node*>(globalNodes().items[id - 1]); };
    const LinearSystemRecord* r1 = rec(block(1));
    EXPECT_TRUE(r1->flags & kLinearDiscrete);
    EXPECT_EQ(r1->sampleTime, 0.25);
    EXPECT_EQ(list(r1->numerator), std::vector<double>{1});        // leading zeros dropped
    EXPECT_EQ(list(r1->initialValue), (std::vector<double>{0, 1})); // kept as written
    EXPECT_EQ(matRows(r1->a), 2);
    EXPECT_EQ(list(rec(block(2))->initialValue), std::vector<double>{});
    const LinearSystemRecord* r3 = rec(block(3));
    EXPECT_TRUE(r3->flags & kLinearFromFile);
    EXPECT_EQ(matRows(r3->a), 3);   // several inputs: its own matrices
    EXPECT_EQ(list(rec(block(4))->numerator), std::vector<double>{1});
    const std::string saved = diagramFileText();
    for (const char* fragment : {"XD=0.25\r\nXg=2.5\r\nXn=\"1 \"\r\nXd=\"1 2 1 \"\r\nXi=\"0 1 \"\r\n",
                                 "Xg=1\r\nXn=\"1 \"\r\nXd=\"1 1 \"\r\nXi=\"0 \"\r\n", "\r\nXm\r\n"})
        EXPECT_NE(saved.find(fragment), std::string::npos) << fragment << "\n" << saved;
    resetModelForTests();
    registerLinearSystemRoutines();
    ASSERT_EQ(loadDiagramFromText(saved, false), 1);
    EXPECT_EQ(diagramFileText(), saved);
}

}  // namespace
}  // namespace dvx::test
