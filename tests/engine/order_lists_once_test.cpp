// Every per-kind list of the ordering holds a block at most once, and the
// execution list evaluates each block once per pass, however many loops or
// walks reach it.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/debug_trace.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

using OrderListsOnceTest = EngineTest;

int occurrences(const List& list, const Node* block) {
    int n = 0;
    for (int i = 0; i < list.curSize; ++i)
        if (list.items[i] == block) ++n;
    return n;
}

// A gain that closes two algebraic loops: gain -> sumA -> gain and
// gain -> sumB -> sumA -> gain. The walk comes back to the waiting gain once
// per loop. It used to be appended to `unknowns` each time, so the implicit
// solver saw the same unknown twice (two equal Jacobian columns for
// Newton-Raphson) and the second pass, rooted at both copies, evaluated
// the gain twice per step.
TEST_F(OrderListsOnceTest, BlockClosingTwoLoopsIsOneUnknownEvaluatedOnce) {
    hostLog().answer(DVX_IDYES);
    Node* g = make("gain");
    Node* sumA = make("summingJunction");
    Node* sumB = make("summingJunction");
    Node* plot = make("plot");
    wire(sumA, g);
    wire(sumB, sumA, 1);
    wire(g, sumA, 2);
    wire(g, sumB, 1);
    wire(make("sinusoid"), sumB, 2);
    wire(g, plot);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);

    EXPECT_EQ(simSettings().implicitMethod, kImplicitFixedPoint);
    EXPECT_EQ(lists().unknowns.curSize, 1);
    EXPECT_EQ(occurrences(lists().unknowns, g), 1);
    const List& exec = lists().executionList;
    for (Node* block : {g, sumA, sumB}) EXPECT_EQ(occurrences(exec, block), 1) << block->id;
    // The loop is cut at the gain, a root of the second pass: its sources
    // are placed before it, sumB before sumA.
    const std::vector<Node*> order = members(exec);
    const auto at = [&](Node* b) { return std::find(order.begin(), order.end(), b) - order.begin(); };
    EXPECT_LT(at(sumB), at(sumA));
    EXPECT_LT(at(sumA), at(g));
}

// The classification sweep used to put sample-and-hold and cross detector
// blocks into their lists as well as the sort, which places them: after an
// ordering without a second pass each was listed twice (and its memory
// saved and restored twice by the adaptive methods).
TEST_F(OrderListsOnceTest, SampleHoldAndCrossDetectorAreListedOnceByTheSort) {
    Node* sh = make("sampleHold");
    Node* cross = make("crossDetect");
    Node* plotA = make("plot");
    Node* plotB = make("plot");
    Node* source = make("sinusoid");
    wire(source, sh, 1);
    wire(source, sh, 2);
    wire(source, cross);
    wire(sh, plotA);
    wire(cross, plotB);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);

    EXPECT_EQ(lists().sampleHolds.curSize, 1);
    EXPECT_EQ(occurrences(lists().sampleHolds, sh), 1);
    EXPECT_EQ(lists().crossDetectors.curSize, 1);
    EXPECT_EQ(occurrences(lists().crossDetectors, cross), 1);
    EXPECT_EQ(occurrences(lists().executionList, sh), 1);
    EXPECT_EQ(occurrences(lists().executionList, cross), 1);
}

// An ordering abandoned for a missing evaluation routine used to leave
// "debug.out" open: the next traced ordering then wrote on after the
// abandoned one's lines instead of starting the file afresh.
TEST_F(OrderListsOnceTest, TraceFileIsClosedWhenTheOrderingIsAbandoned) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("dravex_trace_abandoned_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const BlockType* absType = findBlockType("abs");
    ASSERT_NE(absType, nullptr);
    const EvaluateFn absRoutine = absType->evaluate;
    attach("abs", nullptr);
    Node* a = make("abs");
    wire(make("sinusoid"), a);
    wire(a, make("plot"));
    setTracing(true);
    const int abandoned = orderAtRecoveryPoint(false);
    setEvaluate("abs", absRoutine);
    const int completed = orderAtRecoveryPoint(false);
    setTracing(false);
    std::filesystem::current_path(previous);
    EXPECT_NE(abandoned, 0);
    EXPECT_EQ(completed, 0);

    std::ifstream in(dir / "debug.out");
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    std::filesystem::remove_all(dir);
    // Only the completed ordering's trace: one start marker, at the start.
    EXPECT_EQ(trace.rfind("**** Extract Delays ****\n", 0), 0u) << trace;
    EXPECT_EQ(trace.find("**** Extract Delays ****\n", 1), std::string::npos) << trace;
    EXPECT_NE(trace.find("**** Sorted Execution List ****\n"), std::string::npos) << trace;
}

}  // namespace
}  // namespace dvx::test
