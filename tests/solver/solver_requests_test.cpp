// The solver requests of DVXREQUEST on a diagram with two unknowns and two
// constraints, and the Newton step's trace of its matrices.
#include <unistd.h>

#include <filesystem>

#include "dravex.h"
#include "engine/debug_trace.h"
#include "engine/evaluate.h"
#include "solver_fixture.h"

namespace dvx::test {
namespace {

// Checks the solver's request interface and its trace on a linear system small enough to solve by
// hand. build() wires and orders the diagram, then sets the unknowns' outputs and evaluates once,
// so that the constraint errors belong to known values. After that a test either talks to the
// engine through request() or calls the Newton step directly. The order matters, because the
// requests and the step work on the lists that the ordering has filled.
class SolverRequestsTest : public SolverTest {
protected:
    // Unknowns a (input 3) and b (input -1); constraints a - 5 and a + b.
    void build() {
        a = unknownFrom(3.0);
        b = unknownFrom(-1.0);
        // These numbers put a before b, and the first constraint before the second, in the arrays
        // the requests exchange.
        a->params[0] = a->params[1] = 1.0;
        b->params[0] = b->params[1] = 2.0;
        Node* first = constraintOf(sum({{a, '+'}, {constant(-5.0), '+'}}));
        Node* second = constraintOf(sum({{a, '+'}, {b, '+'}}));
        first->params[0] = first->params[1] = 1.0;
        second->params[0] = second->params[1] = 2.0;
        simSettings().implicitMethod = kImplicitNewtonRaphson;
        setRange(0.0, 0.0, 0.1);
        ASSERT_EQ(orderAtRecoveryPoint(true), 0);
        runState().active = false;
        // With a = 3 and b = -1 the evaluation below gives the errors 3 - 5 = -2 and 3 - 1 = 2.
        setBlockOutputValue(a, 3.0);
        setBlockOutputValue(b, -1.0);
        evaluateAll();
    }
    static std::int32_t request(std::int16_t code, double* data) { return DVXREQUEST(&code, data); }
    Node* a = nullptr;
    Node* b = nullptr;
};

TEST_F(SolverRequestsTest, EachRequestReadsOrSetsWhatItNames) {
    build();
    double v[5] = {};
    ASSERT_EQ(request(DVX_REQ_SOLVER_SETTINGS, v), 0);
    const SimSettings& s = simSettings();
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], s.relaxation);
    EXPECT_EQ(v[3], s.implicitMaxIterations);
    EXPECT_EQ(v[4], s.implicitTolerance);

    double e[2] = {};
    ASSERT_EQ(request(DVX_REQ_CONSTRAINT_ERRORS, e), 0);
    EXPECT_EQ(e[0], 3.0 - 5.0);
    EXPECT_EQ(e[1], 3.0 - 1.0);

    double x[2] = {};
    ASSERT_EQ(request(DVX_REQ_GET_UNKNOWN_OUTPUTS, x), 0);
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(x[1], -1.0);

    const int before = solverIteration();
    // The exact solution: 5 - 5 = 0 and 5 + (-5) = 0.
    double solution[2] = {5.0, -5.0};
    ASSERT_EQ(request(DVX_REQ_SET_UNKNOWN_OUTPUTS, solution), 0);
    EXPECT_EQ(solverIteration(), before + 1) << "setting the unknowns counts an iteration";
    EXPECT_EQ(a->out.v.d, 5.0);
    ASSERT_EQ(request(DVX_REQ_CONSTRAINT_ERRORS, e), 0);
    EXPECT_EQ(e[0], -2.0) << "nothing evaluated yet";
    ASSERT_EQ(request(DVX_REQ_EVALUATE, nullptr), 0);
    ASSERT_EQ(request(DVX_REQ_CONSTRAINT_ERRORS, e), 0);
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(e[1], 0.0);

    double inputs[2] = {};
    // The inputs come from the constant blocks, so they still hold the start values although the
    // outputs are now 5 and -5.
    ASSERT_EQ(request(DVX_REQ_GET_UNKNOWN_INPUTS, inputs), 0);
    EXPECT_EQ(inputs[0], 3.0);
    EXPECT_EQ(inputs[1], -1.0);
}

TEST_F(SolverRequestsTest, TheNewtonStepShowsItsMatricesWhileTracing) {
    namespace fs = std::filesystem;
    const fs::path saved = fs::current_path();
    const fs::path here = fs::temp_directory_path() / ("dravex-trace-" + std::to_string(::getpid()));
    fs::create_directories(here);
    fs::current_path(here);   // the ordering's trace file lands here
    build();
    // Dropping the messages of the build makes the first trace message number 0 in the checks
    // below.
    hostLog().clear();
    setTracing(true);
    simSettings().implicitMaxIterations = 1;
    prepareSolver();
    newtonStep();
    setTracing(false);
    // The working folder is restored before the scratch folder is deleted, and both happen before
    // the checks, since a failed ASSERT leaves the test at once and would skip them.
    fs::current_path(saved);
    fs::remove_all(here);
    ASSERT_GE(hostLog().messages.size(), 3u);
    EXPECT_NE(hostLog().messages[0].text.find("Sensitivity"), std::string::npos) << hostLog().messages[0].text;
    EXPECT_NE(hostLog().messages[1].text.find("Error"), std::string::npos) << hostLog().messages[1].text;
    EXPECT_NE(hostLog().messages[2].text.find("Output delta"), std::string::npos) << hostLog().messages[2].text;
    // Linear constraints: one Newton iteration solves them.
    EXPECT_NEAR(a->out.v.d, 5.0, 1e-6);
    // From the errors -2 and 2 the step is +2 for a and -4 for b, which leads from (3, -1) to (5,
    // -5).
    EXPECT_NEAR(b->out.v.d, -5.0, 1e-6);
}

}  // namespace
}  // namespace dvx::test
