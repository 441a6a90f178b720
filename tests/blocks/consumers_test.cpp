// Signal consumers: display and light values through a run, stop and error
// blocks and their stop requests, and the recording blocks accepting
// samples.
#include "block_fixture.h"
#include "engine/engine_hooks.h"
#include "engine/read_input.h"
#include "model/catalogue/block_params.h"

namespace dvx::test {
namespace {

// Runs single blocks by hand through the run sequence: make and feed a block, then runStartBlock,
// eval and runEndBlock as the case needs. Effects are read from the block's parameters, from the
// host log and from the shared run state, not from block outputs. Stop and error blocks act
// through that shared state, so a request left by one evaluation changes what the next one does.
class ConsumerTest : public BlockTest {};

TEST_F(ConsumerTest, DisplayShowsItsInputAndKeepsItAfterTheRun) {
    Node* b = make("display");
    b->window = 7;
    feed(b, {3.0});
    runStartBlock(b);
    eval(b);
    EXPECT_DOUBLE_EQ(b->params[0], 3.0);
    // The count is taken after the first evaluation, so the test leaves open how many redraws the
    // run start and the first value cause together.
    const int redraws = hostLog().blockInvalidations;
    EXPECT_GE(redraws, 1);
    eval(b);   // unchanged value: no redraw
    EXPECT_EQ(hostLog().blockInvalidations, redraws);
    runEndBlock(b);
    EXPECT_DOUBLE_EQ(setParams(b)[0], 3.0);   // what the dialog and the file show
}

TEST_F(ConsumerTest, AnUnconnectedDisplayKeepsItsValueThroughARun) {
    Node* b = make("display");
    storeSetValue(b, 0, 1.0);
    // Must follow storeSetValue, which writes the working value too. In the reverse order both
    // would be 1.0 and a refresh at run start would go unnoticed.
    b->params[0] = 5.0;
    b->window = 7;
    feed(b, std::vector<In>{In::off()});
    runStartBlock(b);   // no refresh from the set value
    EXPECT_DOUBLE_EQ(b->params[0], 5.0);
    EXPECT_EQ(hostLog().blockInvalidations, 1);   // face redrawn with its value
    eval(b);
    EXPECT_DOUBLE_EQ(b->params[0], 5.0);
}

TEST_F(ConsumerTest, LightTakesItsValueButHasNoEndOfRunStep) {
    Node* b = make("light");
    feed(b, {0.75});
    runStartBlock(b);
    eval(b);
    EXPECT_DOUBLE_EQ(b->params[0], 0.75);
    runEndBlock(b);
    // The working value 0.75 is not copied back at the end of the run, unlike the display's.
    EXPECT_DOUBLE_EQ(setParams(b)[0], 0.0);
    EXPECT_DOUBLE_EQ(b->params[1], 0.0);   // bounds untouched
    EXPECT_DOUBLE_EQ(b->params[2], 1.0);
}

TEST_F(ConsumerTest, StopRequestsAStopWithItsTruncatedInput) {
    struct StopCase { double input; int request; };
    // Fractions are cut off, negative input requests nothing, and only the low 16 bits count:
    // 65537 = 65536 + 1 gives 1.
    const StopCase table[] = {{0.9, 0}, {1.7, 1}, {2.0, 2}, {-1.0, 0}, {3.2, 3}, {65537.0, 1}};
    for (const StopCase& c : table) {
        SCOPED_TRACE(c.input);
        // A pending request makes the stop block do nothing, so without this the 1 from the 1.7
        // case would still stand when 2.0 is tried.
        resetRunStateForTests();
        Node* b = make("stop");
        feed(b, {c.input});
        eval(b);
        EXPECT_EQ(runState().stopRequest, c.request);
    }
}

TEST_F(ConsumerTest, StopDoesNothingWhileAStopIsPending) {
    Node* b = make("stop");
    feed(b, {2.0});
    runState().stopRequest = 1;
    eval(b);
    EXPECT_EQ(runState().stopRequest, 1);
    // With the request cleared, a stop code alone is enough to hold the block back; otherwise
    // input 2.0 would set the request to 2.
    runState().stopRequest = 0;
    runState().stopCode = kStopRestart;
    eval(b);
    EXPECT_EQ(runState().stopRequest, 0);
}

TEST_F(ConsumerTest, ErrorBlockHaltsAndMarksOnlyItself) {
    Node* compound = createBlock(&compoundBlockType(), 0, 0, 0, 0);
    // Puts the error block inside a compound, so that the check below can show the mark does not
    // spread to the enclosing block.
    setCurrentLevel(compound);
    Node* b = make("error");
    setCurrentLevel(nullptr);

    feed(b, {0.5});
    eval(b);
    EXPECT_EQ(runState().stopRequest, 0);
    EXPECT_FALSE(hasErrorMark(b));
    EXPECT_FALSE(runState().blockErrorReported);

    setInput(b, 1, 1.0);
    eval(b);
    EXPECT_EQ(runState().stopRequest, kStopHalt);
    EXPECT_TRUE(hasErrorMark(b));
    EXPECT_FALSE(hasErrorMark(compound));
    EXPECT_TRUE(runState().blockErrorReported);   // the batch run's exit code
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(ConsumerTest, RecordingBlocksAcceptSamples) {
    for (const char* name : {"plot", "stripChart", "meter"}) {
        Node* b = make(name);
        feed(b, {1.0, 2.0});
        eval(b);
        // Checks only that evaluation raises no host message; the stored samples are not examined.
        EXPECT_TRUE(hostLog().messages.empty()) << name;
    }
}

TEST_F(ConsumerTest, EveryTypeOfTheseGroupsHasARoutine) {
    for (const char* name :
         {"1/X", "-X", "*", "/", "abs", "gain", "pow", "sign", "summingJunction", ">", "<", ">=",
          "<=", "==", "!=", "not", "and", "or", "xor", "crossDetect", "deadband", "int", "limit",
          "max", "merge", "min", "quantize", "relay", "acos", "asin", "atan2", "bessel", "cos",
          "cosh", "exp", "ln", "log10", "sin", "sinh", "sqrt", "tan", "tanh", "variable",
          "button", "const", "parabola", "pulseTrain", "ramp", "realTime", "sinusoid", "slider",
          "step", "gaussian", "noise", "display", "error", "light", "meter", "plot",
          "stripChart", "stop"})
        EXPECT_NE(findBlockType(name)->evaluate, nullptr) << name;
}

}  // namespace
}  // namespace dvx::test
