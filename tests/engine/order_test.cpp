// The execution order: lists per kind, placement, loops and their
// questions, the second pass, the ID sort, missing routines, the trace and
// the exported list functions.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <pthread.h>
#include <unistd.h>

#include "dravex_engine.h"
#include "engine/debug_trace.h"
#include "engine/evaluate.h"
#include "engine_fixture.h"
#include "model/names.h"

namespace dvx::test {
namespace {

using OrderTest = EngineTest;

// A const is left out of the execution list: its value is put on its output once, while the
// diagram is ordered. A plot goes to the output list instead, which leaves the gain as the one
// block to evaluate in a pass.
TEST_F(OrderTest, ConstGainPlotRunsOnlyTheGainAndSetsTheConstAtOrdering) {
    Node* c = make("const");
    Node* g = make("gain");
    Node* plot = make("plot");
    setParam(c, 0, 2.5);
    wire(c, g);
    wire(g, plot);
    // Cleared so that the 2.5 found after the ordering must have been written by the ordering
    // itself and cannot be left over from the set-up.
    c->out.v.d = 0.0;
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_EQ(members(lists().executionList), std::vector<Node*>{g});
    EXPECT_EQ(members(lists().outputRunList), std::vector<Node*>{plot});
    EXPECT_DOUBLE_EQ(c->out.v.d, 2.5);
    // The gain's input is resolved to the address of the const's own output record, so the gain
    // reads later values in place, with no copy between blocks.
    ASSERT_EQ(g->inSignals.curSize, 1);
    EXPECT_EQ(g->inSignals.items[0], &c->out);
    EXPECT_FALSE(runActive());
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(OrderTest, UnreachableBlocksAndUnwiredPlotsAreNeverEvaluated) {
    Node* lone = make("gain");
    Node* plot = make("plot");
    Node* fed = make("plot");
    Node* s = make("sinusoid");
    wire(s, fed);
    // Only what a wired plot can be traced back to is placed. The lone gain reaches no plot and
    // the first plot has no source, so both stay out of both lists.
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_EQ(members(lists().executionList), std::vector<Node*>{s});
    EXPECT_EQ(members(lists().outputRunList), std::vector<Node*>{fed});
    EXPECT_FALSE(listContains(lists().executionList, lone));
    EXPECT_FALSE(listContains(lists().outputRunList, plot));
    EXPECT_EQ(_INEXECUTIONGRAPH(reinterpret_cast<DvxNode*>(s)), 1);
    EXPECT_EQ(_INEXECUTIONGRAPH(reinterpret_cast<DvxNode*>(lone)), 0);
}

TEST_F(OrderTest, OrderWithRunFlagActivatesAndCopiesTheStep) {
    // 0.125 is a power of two and has an exact binary form, so the exact comparison below holds.
    simSettings().stepSize = 0.125;
    Node* s = make("sinusoid");
    wire(s, make("plot"));
    ASSERT_EQ(orderAtRecoveryPoint(true), 0);
    EXPECT_TRUE(runActive());
    EXPECT_EQ(systemVariableValue(kSysTimeStep), 0.125);
}

// sum -> integrator -> gain -> sum, integrator -> plot.
TEST_F(OrderTest, LoopThroughIntegratorAsksNothingAndNumbersStates) {
    Node* sum = make("summingJunction");
    Node* x1 = make("integrator");
    Node* x2 = make("integrator");
    Node* g = make("gain");
    Node* plot = make("plot");
    // Parameter 1 of both integrators starts at 7, a value that neither state number can equal, so
    // the 0 and 1 read below show that the ordering wrote them.
    setParam(x1, 1, 7.0);
    setParam(x2, 1, 7.0);
    wire(sum, x1);
    wire(x1, x2);
    wire(x2, g);
    // Closes the loop. An integrator's output is already known when a step begins, so the loop has
    // a starting point and needs neither a question nor an unknown.
    wire(g, sum, 1);
    wire(x1, plot, 1);
    wire(x2, plot, 2);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_TRUE(hostLog().messages.empty());
    EXPECT_TRUE(lists().unknowns.curSize == 0);
    const std::vector<Node*> states = members(lists().stateBlocks);
    ASSERT_EQ(states.size(), 2u);
    // The number stored in each state block is its position in the state list: 0 for the first, 1
    // for the second.
    EXPECT_EQ(setParams(states[0])[1], 0.0);
    EXPECT_EQ(setParams(states[1])[1], 1.0);
    // Only the algebraic part is evaluated, each block after its sources.
    const std::vector<Node*> exec = members(lists().executionList);
    ASSERT_EQ(exec.size(), 2u);
    // The gain reads only the second integrator, so it can go first; the sum reads the gain and
    // has to wait for it.
    EXPECT_EQ(exec[0], g);
    EXPECT_EQ(exec[1], sum);
}

// One row per kind of answer. The number of questions depends on the answers: Yes picks a solver,
// and the second loop then passes without a question, while No and Cancel leave the method at none
// and the second loop asks again.
struct LoopCase {
    const char* name;
    std::vector<int> answers;      // answers to the questions, in order
    int expectedQuestions;
    int expectedMethod;
    int expectedStopRequest;
};

class AlgebraicLoopTest : public EngineTest, public ::testing::WithParamInterface<LoopCase> {};

// Two separate loops, each through a gain alone: gainA -> sumA -> gainA and
// gainB -> sumB -> gainB, both feeding plots.
TEST_P(AlgebraicLoopTest, AsksOncePerLoopBlockUntilAnsweredOtherThanNo) {
    const LoopCase& c = GetParam();
    for (int answer : c.answers) hostLog().answer(answer);
    Node* loopBlocks[2];
    // Taken by reference so that the assignment at the end of the body fills the array; both gains
    // are needed later for their ids, flags and places in the lists.
    for (Node*& loopBlock : loopBlocks) {
        Node* sum = make("summingJunction");
        Node* g = make("gain");
        Node* plot = make("plot");
        wire(sum, g);
        wire(g, sum, 2);
        wire(make("sinusoid"), sum, 1);
        wire(g, plot);
        loopBlock = g;
    }
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    int questions = 0;
    for (const RecordedMessage& m : hostLog().messages)
        if (m.text.find("Algebraic loop on gain-") == 0) ++questions;
    EXPECT_EQ(questions, c.expectedQuestions);
    // Stops the test here if nothing was asked, since the next check reads the first message.
    ASSERT_FALSE(hostLog().messages.empty());
    EXPECT_EQ(hostLog().messages[0].text,
              "Algebraic loop on gain-" + std::to_string(loopBlocks[0]->id) +
                  " detected, iterate for convergence?");
    EXPECT_EQ(simSettings().implicitMethod, c.expectedMethod);
    EXPECT_EQ(runState().stopRequest, c.expectedStopRequest);
    // Both loop blocks became unknowns; the second pass placed every block
    // of the loops once, each loop's sum after its gain.
    EXPECT_EQ(lists().unknowns.curSize, 2);
    const std::vector<Node*> exec = members(lists().executionList);
    // Two loops of three evaluated blocks each, sinusoid, sum and gain, make 6. The plots are in
    // the output list and do not count.
    EXPECT_EQ(exec.size(), 6u);
    // The loops are asked about in the order their gains were made, so the index tells which gain
    // was asked about: with Yes and one question, gain 0 is highlighted and gain 1 is not.
    for (int k = 0; k < 2; ++k) {
        Node* g = loopBlocks[k];
        EXPECT_TRUE(listContains(lists().unknowns, g));
        EXPECT_EQ(std::count(exec.begin(), exec.end(), g), 1);
        // A block asked about carries the highlight.
        EXPECT_EQ((g->flags & kNodeHighlighted) != 0, k < c.expectedQuestions);
    }
}

// The last argument turns each row's name into the test's name suffix, so these names must be
// unique and hold only characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Answers, AlgebraicLoopTest,
    ::testing::Values(LoopCase{"NoAsksAgain", {DVX_IDNO, DVX_IDNO}, 2, kImplicitNone, 0},
                      LoopCase{"YesSetsFixedPoint", {DVX_IDYES}, 1, kImplicitFixedPoint, 0},
                      LoopCase{"CancelRequestsHaltAndAsksAgain", {DVX_IDCANCEL}, 2, kImplicitNone, kStopHalt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderTest, SecondPassIsTraced) {
    const auto dir = std::filesystem::temp_directory_path() / ("dravex_engine_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The trace goes to "debug.out" in the current folder, so the test moves into a folder of its
    // own, with the process id in its name to keep parallel runs apart.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Node* sum = make("summingJunction");
    Node* g = make("gain");
    wire(sum, g);
    // Feeding the gain back into the sum makes an algebraic loop, which is there to bring on the
    // second pass whose markers are looked for below.
    wire(g, sum, 2);
    Node* c = make("const");
    wire(c, sum, 1);
    wire(g, make("plot"));
    setTracing(true);
    const int code = orderAtRecoveryPoint(false);
    setTracing(false);
    // The current folder belongs to the whole process. It is restored before the first assertion,
    // because a failed ASSERT returns at once and would leave later tests running in the temporary
    // folder.
    std::filesystem::current_path(previous);
    ASSERT_EQ(code, 0);
    std::ifstream in(dir / "debug.out");
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    for (const char* marker : {"**** Extract Delays ****\n", "**** Sort Graph ****\n", "**** Pass 2 ****\n",
                               "**** Sort Delays 2 ****\n", "**** Sort Graph 2 ****\n",
                               "**** Sorted Execution List ****\n"})
        EXPECT_NE(trace.find(marker), std::string::npos) << marker;
    // The walk's visit lines and the sum's line naming its const source.
    EXPECT_NE(trace.find("  V->"), std::string::npos);
    const std::string sumLine = traceLine(sum);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with the caption, the id in angle brackets and an opening parenthesis.
    EXPECT_EQ(sumLine.rfind(caption(sum) + "<" + std::to_string(sum->id) + ">(", 0), 0u);
    // Port labels ('+' on a summing junction) come before the source id.
    EXPECT_NE(sumLine.find("(+" + std::to_string(c->id) + "c'" + caption(c) + "'"), std::string::npos) << sumLine;
    // The gain's entry has a space after its id where the const's has a "c".
    EXPECT_NE(sumLine.find(",+" + std::to_string(g->id) + " '" + caption(g) + "')\n"), std::string::npos)
        << sumLine;
    // The line built here after the run must also stand word for word in the file, which ties the
    // format checks above to what the ordering wrote.
    EXPECT_NE(trace.find(sumLine), std::string::npos);
    std::filesystem::remove_all(dir);
}

// clock: sinusoid -> gainA -> unitDelay.1; data loop: unitDelay -> gainB ->
// unitDelay.2; gainB -> plot.
TEST_F(OrderTest, UnitDelayFollowsItsClockAndPrecedesItsDataSources) {
    // Only the placement is tested, so a routine that does nothing will do; with no routine at all
    // the ordering would be abandoned.
    attach("unitDelay", evaluateNothing);
    Node* s = make("sinusoid");
    Node* clock = make("gain");
    Node* delay = make("unitDelay");
    Node* data = make("gain");
    wire(s, clock);
    wire(clock, delay, 1);
    wire(delay, data);
    // Port 2 closes a loop, but the delay does not wait for this input. That breaks the loop
    // without a question.
    wire(data, delay, 2);
    wire(data, make("plot"));
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_TRUE(hostLog().messages.empty());
    EXPECT_EQ(members(lists().unitDelays), std::vector<Node*>{delay});
    // The delay comes after the clock chain on port 1, while the data gain, which reads the
    // delay's output, comes after the delay although it also feeds it.
    EXPECT_EQ(members(lists().executionList), (std::vector<Node*>{s, clock, delay, data}));
}

TEST_F(OrderTest, IdSortKeepsWalkOrderForEqualTruncatedIds) {
    struct Case {
        double first, second;
        bool swapped;
    };
    // Ids are compared as whole numbers: 2.7 and 2.2 both become 2, count as equal and keep their
    // order, although 2.2 is smaller. 3 and 1 change places; 1 and 3 are in order already.
    for (const Case& c : {Case{2.7, 2.2, false}, Case{3.0, 1.0, true}, Case{1.0, 3.0, false}}) {
        Node* a = make("unknown");
        Node* b = make("unknown");
        setParam(a, 0, c.first);
        setParam(b, 0, c.second);
        List list{};
        _ADDLISTMEMBER(&list, a);
        _ADDLISTMEMBER(&list, b);
        sortById(list);
        EXPECT_EQ(list.items[0], c.swapped ? b : a) << c.first << " " << c.second;
        GFREE(list.items);
    }
    // A block without parameters sorts after one with.
    Node* plain = make("abs");
    Node* withId = make("unknown");
    EXPECT_GT(compareById(plain, withId), 0);
    EXPECT_LT(compareById(withId, plain), 0);
    EXPECT_EQ(compareById(plain, plain), 0);
}

TEST_F(OrderTest, UnknownsAndConstraintsEndSortedWithWorkingIdsRefreshed) {
    attach("unknown", evaluateNothing);
    Node* u1 = make("unknown");
    Node* u2 = make("unknown");
    setParam(u1, 0, 5);
    setParam(u2, 0, 1);
    // The sort must go by the set values 5 and 1, which put u2 first. Sorting on this -40 would
    // put u1 first.
    u1->params[0] = -40;   // a stale working value
    wire(make("sinusoid"), u1);
    wire(make("sinusoid"), u2);
    wire(u1, make("plot"));
    wire(u2, make("plot"));
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    EXPECT_EQ(members(lists().unknowns), (std::vector<Node*>{u2, u1}));
    EXPECT_EQ(u1->params[0], 5);
}

TEST_F(OrderTest, ConstraintQuestionTable) {
    struct Case {
        int answer;
        int method;
        int stopRequest;
    };
    for (const Case& c : {Case{DVX_IDYES, kImplicitNewtonRaphson, 0}, Case{DVX_IDNO, kImplicitNone, 0},
                          Case{DVX_IDCANCEL, kImplicitNone, kStopHalt}}) {
        // Each row needs a clean start: the method chosen by the Yes row or the halt requested by
        // Cancel would otherwise carry over into the next row's checks.
        resetModelForTests();
        resetRunControlForTests();
        simSettings().implicitMethod = kImplicitNone;
        hostLog().clear();
        hostLog().answer(c.answer);
        // The constraint has no output wired to a plot, and the ordering still has to find it and
        // ask.
        wire(make("sinusoid"), make("constraint"));
        ASSERT_EQ(orderAtRecoveryPoint(false), 0);
        EXPECT_EQ(lists().constraints.curSize, 1);
        EXPECT_EQ(hostLog().lastMessage(), "Constraint block detected. Solve using Newton-Raphson?");
        EXPECT_EQ(simSettings().implicitMethod, c.method);
        EXPECT_EQ(runState().stopRequest, c.stopRequest);
    }
}

TEST_F(OrderTest, MissingFunctionAbandonsTheOrdering) {
    attach("abs", nullptr);
    Node* a = make("abs");
    wire(make("sinusoid"), a);
    wire(a, make("plot"));
    // The run flag is set, so this also shows that a run is not activated when the ordering ends
    // early; the non-zero code reports the early end.
    EXPECT_NE(orderAtRecoveryPoint(true), 0);
    EXPECT_EQ(hostLog().lastMessage(), "Missing function for block abs");
    EXPECT_FALSE(runActive());
}

TEST_F(OrderTest, IterateNodeListHonoursTheControlConnector) {
    struct Case {
        bool connect;
        double controlValue;
        bool integerSignal;
        bool evaluated;
    };
    // A connector without a wire does not hold the block back. With a wire, any non-zero signal
    // lets it run: 0.5 must count as on and not be cut to 0, and an integer signal is read as an
    // integer.
    for (const Case& c : {Case{false, 0, false, true}, Case{true, 0, false, false}, Case{true, 0.5, false, true},
                          Case{true, 1, true, true}, Case{true, 0, true, false}}) {
        resetModelForTests();
        int calls = 0;
        probe("abs", [&](Node*) { ++calls; });
        Node* a = make("abs");
        Node* gate = make("sinusoid");
        wire(make("sinusoid"), a);
        wire(a, make("plot"));
        addControlConnector(a);
        if (c.connect) {
            ASSERT_EQ(connectWarts(outputWart(gate, 1), a->control), 1);
        }
        // The gate gets a plot of its own so that it is part of the diagram in the unconnected row
        // as well.
        wire(gate, make("plot"));
        ASSERT_EQ(orderAtRecoveryPoint(false), 0);
        // Type and value are changed after the ordering, so the control signal has to be read at
        // each evaluation and cannot be settled when the list is built.
        gate->out.type = c.integerSignal ? kSigInteger : kSigDouble;
        if (c.integerSignal)
            gate->out.v.i = static_cast<std::int16_t>(c.controlValue);
        else
            gate->out.v.d = c.controlValue;
        // Through the compiled table and through a list of the caller's;
        // the sinusoids keep the values set here.
        attach("sinusoid", evaluateNothing);
        calls = 0;
        // The result is the length of the list, not the number of routines called: a block held
        // back by its control signal still counts.
        EXPECT_EQ(_ITERATENODELIST(&lists().executionList), lists().executionList.curSize);
        EXPECT_EQ(calls, c.evaluated ? 1 : 0);
        List own{};
        _ADDLISTMEMBER(&own, a);
        calls = 0;
        EXPECT_EQ(_ITERATENODELIST(&own), 1);
        EXPECT_EQ(calls, c.evaluated ? 1 : 0);
        GFREE(own.items);
    }
}

TEST_F(OrderTest, SubgraphTakesMarkedBlocksInExecutionOrder) {
    Node* s = make("sinusoid");
    Node* g1 = make("gain");
    Node* g2 = make("gain");
    wire(s, g1);
    wire(g1, g2);
    wire(g2, make("plot"));
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    // Marked in reverse, g2 before s, so the expected order s, g2 can come only from the execution
    // list.
    g2->flags |= kNodeVisited;
    s->flags |= kNodeVisited;
    List sub{};
    // The 3 matches the execution list of s, g1 and g2, not the two blocks copied into the new
    // list.
    EXPECT_EQ(_CREATEEXECUTIONORDERSUBGRAPH(&sub), 3);
    EXPECT_EQ(members(sub), (std::vector<Node*>{s, g2}));
    GFREE(sub.items);
    g2->flags &= ~kNodeVisited;
    s->flags &= ~kNodeVisited;
}

TEST_F(OrderTest, SetBlockErrFlagsTheBlockBeingEvaluated) {
    Node* a = make("abs");
    wire(make("sinusoid"), a);
    wire(a, make("plot"));
    // The call passes no block, so the engine itself must know which block is being evaluated at
    // that moment.
    probe("abs", [](Node*) { SETBLOCKERR(); });
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    evaluateAll();
    EXPECT_TRUE(a->flags & kNodeHighlighted);
    EXPECT_TRUE(runState().blockErrorReported);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Regression: the classification walked ports 1..n only while the sort also
// walks the control port, so an integrator whose output reached the
// diagram only through a control connector was placed but never
// integrated: it stayed at its initial condition.
TEST_F(OrderTest, StateBlockReachedOnlyThroughAControlConnectorIsIntegrated) {
    setRange(0.0, 1.0, 0.1);
    Node* x = make("integrator");
    Node* slope = make("const");
    setParam(slope, 0, 1.0);
    wire(slope, x);
    Node* g = make("gain");
    wire(make("sinusoid"), g);
    addControlConnector(g);
    // This is the integrator's only way into the diagram: it has no wire to a plot or to a
    // numbered input port.
    ASSERT_EQ(connectWarts(outputWart(x, 1), g->control), 1);
    wire(g, make("plot"));
    goCommand();
    EXPECT_EQ(members(lists().stateBlocks), std::vector<Node*>{x});
    // Times 0, 0.1 up to 1.0 are eleven points, and the state also moves after the last one,
    // giving 11 * 0.1 = 1.1 and not 1.0. The tolerance covers the rounding from adding up 0.1.
    EXPECT_NEAR(x->out.v.d, 1.1, 1e-9);   // Euler: 11 steps of slope 1
}

// The ordering walked the diagram by recursion, one call per block of a
// chain, and a long chain overflowed the call stack (a chain of a million
// blocks crashed the program). Ordered here on a thread with a small stack.
TEST_F(OrderTest, AChainLongerThanTheCallStackCouldHoldIsOrdered) {
    // Against the 1 MiB stack set below, 100000 gains leave about 10 bytes per block, too little
    // for one call frame each, so any walk that recurses per block would overflow.
    constexpr int kGains = 100000;
    Node* source = make("sinusoid");
    std::vector<Node*> expected{source};
    Node* previous = source;
    for (int i = 0; i < kGains; ++i) {
        Node* g = make("gain");
        wire(previous, g);
        expected.push_back(g);
        previous = g;
    }
    wire(previous, make("plot"));

    struct Result {
        int code = -1;
    } result;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the result travels through the void pointer. The recovery point is set inside the thread
    // because an error can return only to a point on its own stack.
    auto body = [](void* r) -> void* {
        static_cast<Result*>(r)->code = orderAtRecoveryPoint(false);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &result), 0);
    // The thread writes into a local of this function, so it must have ended before the code is
    // read. A value still at -1 would mean that the ordering never returned.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(result.code, 0);
    // The whole chain is compared, source first and each gain after the one that feeds it; the
    // plot is absent because it belongs to the output list.
    EXPECT_EQ(members(lists().executionList), expected);
}

}  // namespace
}  // namespace dvx::test
