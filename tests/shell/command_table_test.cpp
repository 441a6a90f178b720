// The command table, posted commands and the recovery point around every
// dispatched command.
#include "app/headless_host.h"
#include "model/util/command_numbers.h"
#include "model/util/textfile.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

// Registers small handlers that record what ran, then dispatches their numbers directly, at a
// recovery point, or through the posted queue with the message loop pumping it. The results are
// read from the dispatch result, the host's messages and the shell state, where a run's end and a
// failure leave the exit code and the quit request. Later tests check the headless host's answers
// and its stderr text, and the analysis calls with and without a conversion installed. Handlers
// capture locals of the test by reference, so they must not run after the test body has returned.
TEST_F(ShellTest, UnknownCommandIsReportedAsNotImplemented) {
    EXPECT_EQ(dispatchCommand(4242), CommandResult::kNotImplemented);
    EXPECT_EQ(host().lastMessage(), "Command (4242) not implemented");
    EXPECT_EQ(host().messages.size(), 1u);
}

TEST_F(ShellTest, RegisteredCommandsRunAndSingleNumbersBeatRanges) {
    std::vector<int> ran;
    registerCommandRange(700, 999, [&](int command) { ran.push_back(command); });
    // The negative marker tells this handler from the range handler, which would record 750
    // itself. Once the single number is unregistered the range answers for it again, so the last
    // entry becomes 750.
    registerCommand(750, [&] { ran.push_back(-750); });
    EXPECT_EQ(dispatchCommand(700), CommandResult::kHandled);
    EXPECT_EQ(dispatchCommand(999), CommandResult::kHandled);
    EXPECT_EQ(dispatchCommand(750), CommandResult::kHandled);
    EXPECT_EQ(dispatchCommand(1000), CommandResult::kNotImplemented);
    EXPECT_EQ(ran, (std::vector<int>{700, 999, -750}));
    EXPECT_TRUE(commandRegistered(800));
    unregisterCommand(750);
    EXPECT_EQ(dispatchCommand(750), CommandResult::kHandled);
    EXPECT_EQ(ran.back(), 750);
}

TEST_F(ShellTest, AfterCommandHookRunsAfterEveryDispatch) {
    ScriptedView counting;
    setView(&counting);
    registerCommand(1, [] {});
    dispatchCommand(1);
    // This test registers no handler for 2, yet the hook is counted for it as well: two
    // dispatches, two calls.
    dispatchCommand(2);
    EXPECT_EQ(counting.commandsEnded, 2);
}

TEST_F(ShellTest, PostedCommandsRunFirstInFirstOut) {
    std::vector<int> ran;
    registerCommandRange(1, 9, [&](int command) { ran.push_back(command); });
    postCommand(3);
    postCommand(1);
    postCommand(2);
    EXPECT_EQ(postedCommandCount(), 3);
    // The call returns false once the queue is empty, which ends the loop.
    while (dispatchNextPostedCommand()) {}
    EXPECT_EQ(ran, (std::vector<int>{3, 1, 2}));
    EXPECT_FALSE(hasPostedCommand());
}

TEST_F(ShellTest, CommandThatUnwindsDoesNotStopTheLoop) {
    installShellRecoveryHooks();
    const std::string path = makeFile("open.txt");
    bool later = false;
    PumpingHost pumping;
    registerCommand(1, [&] {
        // A failed ASSERT returns from the lambda and not from the test, so the unwind below would
        // then be skipped.
        ASSERT_NE(openTextFile(path.c_str(), DVX_FILE_READ), nullptr);
        pumping.setWaitCursor(true);
        // Control leaves the handler here with the file open and the wait cursor set, so normal
        // cleanup at the end of the handler could not undo either. With code 1 the loop carries on
        // and command 2 still runs.
        unwindToRecoveryPoint(1);
    });
    registerCommand(2, [&] { later = true; });
    postCommand(1);
    postCommand(2);
    runLoopWith(pumping);
    EXPECT_TRUE(later);
    // The recovery hooks closed the file and reset the cursor.
    EXPECT_FALSE(textFileSlot(0)->open);
    EXPECT_FALSE(pumping.waitCursor);
    EXPECT_FALSE(recoveryPointActive());
}

TEST_F(ShellTest, UnwindWithCode3ClosesTheMainWindowAndEndsTheLoop) {
    int destroyed = 0;
    diagramHooks().onDestroy = [&] { ++destroyed; };
    ScriptedView window;
    setView(&window);
    bool later = false;
    // Unlike code 1 in the previous test, this code makes the loop stop, so command 2 stays
    // undispatched although it was already posted. The counters below also check that the window
    // closes and the diagram is destroyed once, not twice.
    registerCommand(1, [] { unwindToRecoveryPoint(kUnwindCloseMainWindow); });
    registerCommand(2, [&] { later = true; });
    postCommand(1);
    postCommand(2);
    PumpingHost pumping;
    runLoopWith(pumping);
    EXPECT_TRUE(shellState().quitRequested);
    EXPECT_FALSE(later);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(window.windowClosings, 1);
}

TEST_F(ShellTest, ExitEndsTheLoopBeforeLaterCommands) {
    registerDiagramCommands();
    bool later = false;
    registerCommand(1, [&] { later = true; });
    // Exit is ahead of command 1 in the queue; the quit request it sets must be seen before the
    // next command is taken.
    postCommand(kCmdExit);
    postCommand(1);
    PumpingHost pumping;
    runLoopWith(pumping);
    EXPECT_TRUE(shellState().quitRequested);
    EXPECT_FALSE(later);
}

TEST_F(ShellTest, UnimplementedGoInABatchRunFailsAndPostsExit) {
    // A core without the engine's commands.
    unregisterCommand(kCmdGo);
    shellState().startupFlags = kStartRun | kNoEndMessage | kExitAfterRun;
    // Starts at the opposite value, so the check below proves that the dispatch wrote the result.
    // The returned 0 is separate from it: it says that nothing unwound, not that the command was
    // handled.
    CommandResult result = CommandResult::kHandled;
    EXPECT_EQ(dispatchAtRecoveryPoint(kCmdGo, &result), 0);
    EXPECT_EQ(result, CommandResult::kNotImplemented);
    EXPECT_EQ(host().lastMessage(), "Command (55) not implemented");
    EXPECT_EQ(shellState().exitCode, kExitRunFailed);
    // The failed start does not quit by itself; it posts an exit command, and dispatching that one
    // by hand sets the quit request.
    ASSERT_TRUE(hasPostedCommand());
    dispatchNextPostedCommand();
    EXPECT_TRUE(shellState().quitRequested);
}

TEST_F(ShellTest, RunEndPostsExitOnlyWithTheExitBit) {
    notifyRunEnded(false);
    EXPECT_FALSE(hasPostedCommand());
    EXPECT_EQ(shellState().exitCode, kExitSuccess);

    shellState().startupFlags = kExitAfterRun;
    notifyRunEnded(false);
    // A second end of run must not queue a second exit, so the count stays at 1. Its failure still
    // replaces the success code left by the first.
    notifyRunEnded(true);
    EXPECT_EQ(postedCommandCount(), 1);
    EXPECT_EQ(shellState().exitCode, kExitRunFailed);
}

TEST_F(ShellTest, FirstFailureDecidesTheExitCode) {
    // The code recorded first wins: the failed run that follows would give kExitRunFailed, but
    // kExitOpenFailed is kept.
    recordExitFailure(kExitOpenFailed);
    notifyRunEnded(true);
    EXPECT_EQ(shellState().exitCode, kExitOpenFailed);
}

struct AnswerCase {
    unsigned style;
    int answer;
    const char* printed;
};

// The style decides both the returned button and the printed note. A plain OK box offers no
// choice, so its line carries no "answered" part.
const AnswerCase kAnswerCases[] = {
    {DVX_MB_OK, DVX_IDOK, "Dravex: text\n"},
    {DVX_MB_OKCANCEL, DVX_IDCANCEL, "Dravex: text [answered: Cancel]\n"},
    // The assertion box (error icon) ends the program; a block error or a
    // debug message lets the batch run go on.
    {DVX_MB_ABORTRETRYIGNORE | DVX_MB_ICONHAND, DVX_IDABORT, "Dravex: text [answered: Abort]\n"},
    {DVX_MB_ABORTRETRYIGNORE, DVX_IDIGNORE, "Dravex: text [answered: Ignore]\n"},
    {DVX_MB_YESNO, DVX_IDNO, "Dravex: text [answered: No]\n"},
    {DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION, DVX_IDNO, "Dravex: text [answered: No]\n"},
    {DVX_MB_RETRYCANCEL, DVX_IDCANCEL, "Dravex: text [answered: Cancel]\n"},
};

class HeadlessAnswer : public ShellTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HeadlessAnswer, TakesTheSafeDefaultAndSaysSo) {
    const AnswerCase& c = GetParam();
    HeadlessHost headless;
    ::testing::internal::CaptureStderr();
    const int answer = headless.messageBox("text", c.style);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Table, HeadlessAnswer, ::testing::ValuesIn(kAnswerCases));

// A block error raised on every step must not flood stderr with copies.
TEST_F(ShellTest, HeadlessHostCountsRepeatedMessagesInsteadOfPrintingThem) {
    ::testing::internal::CaptureStderr();
    {
        // The inner block destroys the host before the captured text is read. No different message
        // follows the second "other", so its repeat count comes out when the host goes away.
        HeadlessHost headless;
        // One of the three equal boxes is printed and two are counted, hence "2 more times"; the
        // count appears ahead of the next different message.
        for (int i = 0; i < 3; ++i) headless.messageBox("Divide by zero", DVX_MB_ABORTRETRYIGNORE);
        headless.messageBox("other", DVX_MB_OK);
        headless.messageBox("other", DVX_MB_OK);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Dravex: Divide by zero [answered: Ignore]\n"
              "Dravex: (last message repeated 2 more times)\n"
              "Dravex: other\n"
              "Dravex: (last message repeated 1 more time)\n");
}

TEST_F(ShellTest, HeadlessHostPumpsOnePostedCommandPerCall) {
    int ran = 0;
    registerCommand(1, [&] { ++ran; });
    postCommand(1);
    postCommand(1);
    HeadlessHost headless;
    // Two commands are waiting, yet ran is 1 after this call. The third call finds the queue empty
    // and returns false.
    EXPECT_TRUE(headless.pumpOneMessage());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(headless.pumpOneMessage());
    EXPECT_FALSE(headless.pumpOneMessage());
    EXPECT_EQ(ran, 2);
}

TEST_F(ShellTest, AbsentAnalysisLibraryDeclinesEverything) {
    EXPECT_EQ(analyzeInitialize(nullptr), 0);
    EXPECT_FALSE(analysisMenuAdded());
    EXPECT_EQ(analyzeCommand(kCmdGo), 0);
    double gain = 0;
    EXPECT_EQ(analyzeStateSpaceToTransferFunction(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, &gain),
              kConversionNotAvailable);
    setStateSpaceConversion([](Matrix*, Matrix*, Matrix*, Matrix*, DList*, DList*, double* g,
                               int reserved) {
        *g = 2.5;
        return reserved + 1;
    });
    EXPECT_EQ(analyzeStateSpaceToTransferFunction(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, &gain),
              1);
    EXPECT_EQ(gain, 2.5);
}

}  // namespace
}  // namespace dvx::test
