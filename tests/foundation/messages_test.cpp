// Message boxes (formatting, cutting, styles, answers, the debug message's
// unwind, assertions) and the log file "sim.log".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "dravex.h"
#include "model/util/messages.h"
#include "model/util/output_folder.h"
#include "model/util/recovery.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

using test::testHost;

// ---- Message boxes --------------------------------------------------------

TEST(Messages, TextWithoutPercentIsShownUnchanged) {
    // Braces, backslashes and printf-like letters mean nothing without '%'.
    const char* texts[] = {"plain text", "C:\\dravex\\{s} \\n", "", "ends in d"};
    // Clearing the host before each text makes the count of 1 belong to this text alone. The empty
    // text must raise a box too.
    for (const char* text : texts) {
        testHost().clear();
        _WINMSG(text);
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().lastMessage(), text);
    }
}

TEST(Messages, TextWithPercentIsFormatted) {
    // The doubled percent sign comes out as one, so "(100%%)" is shown as "(100%)".
    _WINMSG("probe %d of %s (100%%)", 7, "blocks");
    EXPECT_EQ(testHost().lastMessage(), "probe 7 of blocks (100%)");
}

TEST(Messages, LongTextsAreCutAt512Characters) {
    std::string longText(700, 'a');
    // The same 700 characters go through both roads: first as a text without '%', then as the
    // argument of a format. In the second call the "!" would be character 701, so the cut drops it
    // and both boxes show the same text.
    _WINMSG(longText.c_str());
    EXPECT_EQ(testHost().lastMessage(), std::string(kMessageMax, 'a'));
    _WINMSG("%s!", longText.c_str());
    EXPECT_EQ(testHost().lastMessage(), std::string(kMessageMax, 'a'));
    errorMessage("%s", longText.c_str());
    EXPECT_EQ(testHost().lastMessage().size(), static_cast<std::size_t>(kMessageMax));
}

TEST(Messages, EachSeverityUsesItsBoxStyle) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*show)();
        unsigned style;
    };
    const Case cases[] = {
        {"winmsg", [] { _WINMSG("x"); }, DVX_MB_OK},
        {"error", [] { errorMessage("x"); }, DVX_MB_OK | DVX_MB_ICONHAND | DVX_MB_SYSTEMMODAL},
        {"debmsg", [] { _DEBMSG("x"); }, DVX_MB_ABORTRETRYIGNORE},
        {"mbox", [] { _MBOX(DVX_MB_YESNO | DVX_MB_ICONQUESTION, "x"); },
         DVX_MB_YESNO | DVX_MB_ICONQUESTION},
    };
    for (const Case& c : cases) {
        testHost().clear();
        c.show();
        // This has to stop the test on a wrong count, since the next lines read messages[0].
        ASSERT_EQ(testHost().messages.size(), 1u) << c.name;
        EXPECT_EQ(testHost().messages[0].style, c.style) << c.name;
        EXPECT_EQ(testHost().messages[0].text, "x") << c.name;
    }
}

TEST(Messages, MboxReturnsTheButtonPressed) {
    // The answer is scripted before the call, because the box takes it while _MBOX is still
    // running.
    testHost().answer(DVX_IDYES);
    EXPECT_EQ(_MBOX(DVX_MB_YESNO, "Save %s?", "a.dvx"), DVX_IDYES);
    EXPECT_EQ(testHost().lastMessage(), "Save a.dvx?");
    testHost().answer(DVX_IDNO);
    EXPECT_EQ(_MBOX(DVX_MB_YESNO, "again"), DVX_IDNO);
}

TEST(Messages, MboxHelpBitTakesAStringTableNumberAndIsRemoved) {
    const int unknownId = 32000;
    EXPECT_STREQ(stringTableText(unknownId), "");
    EXPECT_STREQ(stringTableText(-5), "");
    testHost().answer(DVX_IDOK);
    // With DVX_MB_HELP set, the pointer argument carries the number 32000 instead of an address,
    // so it must not be read as text. The cast goes through intptr_t to widen the int to pointer
    // size first.
    int answer = _MBOX(DVX_MB_OKCANCEL | DVX_MB_HELP,
                       reinterpret_cast<const char*>(static_cast<std::intptr_t>(unknownId)));
    EXPECT_EQ(answer, DVX_IDOK);
    ASSERT_EQ(testHost().messages.size(), 1u);
    // The help bit is gone from the style that reaches the host, while the button bits stay as
    // passed.
    EXPECT_EQ(testHost().messages[0].style, DVX_MB_OKCANCEL);
    EXPECT_EQ(testHost().messages[0].text, stringTableText(unknownId));
}

TEST(Messages, DebugMessageAbortUnwindsToTheRecoveryPoint) {
    int filesClosed = 0;
    // The hook refers to the local filesClosed, so it must be taken out again before this test
    // returns.
    recoveryHooks().closeOpenFiles = [&] { ++filesClosed; };
    bool returned = false;
    testHost().answer(DVX_IDABORT);
    // Abort leaves the lambda from inside _DEBMSG: the assignment after it is skipped, the close
    // hook runs once and the call yields a nonzero code.
    int code = runAtRecoveryPoint([&] {
        _DEBMSG("Block %d has no function", 12);
        returned = true;
    });
    recoveryHooks() = RecoveryHooks{};
    EXPECT_NE(code, 0);
    EXPECT_FALSE(returned);
    EXPECT_EQ(filesClosed, 1);
    EXPECT_EQ(testHost().lastMessage(), "Block 12 has no function");
}

TEST(Messages, DebugMessageRetryAndIgnoreReturnTheAnswer) {
    for (int button : {DVX_IDRETRY, DVX_IDIGNORE}) {
        int answer = 0;
        testHost().answer(button);
        // Here the lambda runs to its end, which is what code 0 stands for, and the answer comes
        // back through the captured variable.
        int code = runAtRecoveryPoint([&] { answer = _DEBMSG("check"); });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(answer, button);
    }
}

TEST(Messages, DebugMessageAbortWithoutRecoveryPointReturnsAbort) {
    // With a recovery point active, Abort would unwind instead of returning, so the test must not
    // go on in that state.
    ASSERT_FALSE(recoveryPointActive());
    testHost().answer(DVX_IDABORT);
    EXPECT_EQ(_DEBMSG("no loop yet"), DVX_IDABORT);
}

TEST(Messages, AssertionBoxNamesConditionBaseNameAndLine) {
    for (int button : {DVX_IDRETRY, DVX_IDIGNORE}) {
        testHost().clear();
        testHost().answer(button);
        int value = 0;
        // The + 1 counts on DVX_ASSERT standing on the very next line. Putting anything between
        // the two, even a comment or a blank line, makes the expected number wrong.
        const int line = __LINE__ + 1;
        DVX_ASSERT(value > 0);
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().messages[0].text,
                  "Assert fail(value > 0), file messages_test.cpp, line " + std::to_string(line));
        EXPECT_EQ(testHost().messages[0].style, DVX_MB_ABORTRETRYIGNORE | DVX_MB_ICONHAND);
    }
}

TEST(Messages, PassingAssertionShowsNothing) {
    DVX_ASSERT(1 + 1 == 2);
    EXPECT_TRUE(testHost().messages.empty());
}

TEST(MessagesDeathTest, AssertionAbortEndsTheProgram) {
    // The block runs in a child process, so the test program survives the exit. If Abort came
    // back, exit(0) would still end the child, with status 0. The empty pattern accepts whatever
    // the child prints.
    EXPECT_EXIT(
        {
            dvx::setHost(&testHost());
            testHost().answer(DVX_IDABORT);
            assertionFailed("list != 0", "/src/model/util/list.cpp", 40);
            std::exit(0);  // not reached when Abort ends the program
        },
        ::testing::ExitedWithCode(kAssertAbortExitCode), "");
}

// ---- The log file ---------------------------------------------------------

std::string readWhole(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a log not yet created looks the
    // same as an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points the log at a fresh temporary folder (a nested one, which the log
// must create) and restores the environment afterwards.
class SimLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/dravex-log-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ + "/state/dravex";
        saveEnv("DRAVEX_LOG_DIR", savedLogDir_);
        saveEnv("XDG_STATE_HOME", savedState_);
        saveEnv("HOME", savedHome_);
        ::setenv("DRAVEX_LOG_DIR", folder_.c_str(), 1);
        resetLogForTests();
    }
    void TearDown() override {
        // The log is reset while its folder still exists, and the folder is removed last.
        resetLogForTests();
        restoreEnv("DRAVEX_LOG_DIR", savedLogDir_);
        restoreEnv("XDG_STATE_HOME", savedState_);
        restoreEnv("HOME", savedHome_);
        std::filesystem::remove_all(root_);
    }
    std::string logText() const { return readWhole(folder_ + "/sim.log"); }

    static void saveEnv(const char* name, std::optional<std::string>& saved) {
        // The value is copied into a string because a later setenv may invalidate the pointer
        // getenv returned. A variable that was not set is kept as nullopt, apart from one set to
        // an empty value.
        const char* value = std::getenv(name);
        saved = value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& saved) {
        if (saved) ::setenv(name, saved->c_str(), 1);
        else ::unsetenv(name);
    }

    // The folder made by mkdtemp, removed with all its contents after the test. folder_ lies two
    // levels below it and SetUp does not create it.
    std::string root_;
    std::string folder_;
    std::optional<std::string> savedLogDir_, savedState_, savedHome_;
};

// The first write of a run once emptied the file: a run started while
// another was logging wiped the other's lines.
TEST_F(SimLogTest, FirstWriteAppendsToTheLinesOfEarlierRuns) {
    std::filesystem::create_directories(folder_);
    // The temporary stream closes at the end of this statement, so the old line is in the file
    // before the first log write.
    std::ofstream(folder_ + "/sim.log") << "left from the last run\n";
    _SIMLOG("start %d\n", 1);
    _SIMLOG("no format\n");
    EXPECT_EQ(logText(), "left from the last run\nstart 1\nno format\n");
    EXPECT_EQ(std::string(logFilePath()), folder_ + "/sim.log");
}

TEST_F(SimLogTest, MissingFolderIsCreated) {
    // The text has no line end, so it reaches the file at closeLog, but the folder must be there
    // right after this write.
    _SIMLOG("x");
    EXPECT_TRUE(std::filesystem::is_directory(folder_));
    closeLog();
    EXPECT_EQ(logText(), "x");
}

TEST_F(SimLogTest, LineIsWrittenWhenItEndsAndAnUnendedOneWhenTheLogCloses) {
    _SIMLOG("step %d", 1);
    _SIMLOG(" of %d", 2);
    // "step 1 of 2" is still held back here. The line end after "done" releases the whole line,
    // and "next" waits in turn until closeLog.
    EXPECT_EQ(logText(), "");
    _SIMLOG(" done\nnext");
    EXPECT_EQ(logText(), "step 1 of 2 done\n");
    closeLog();
    EXPECT_EQ(logText(), "step 1 of 2 done\nnext");
}

// Two runs at once once shared one log: the second run's first write
// emptied the file, and a line one run wrote in pieces was split by the
// other's. Two processes take turns (through pipes) at the worst moments.
TEST_F(SimLogTest, TwoProcessesLoggingAtOnceKeepEachOthersWholeLines) {
    // One pipe for each direction, made before the forks so that both children inherit them. A
    // byte in a pipe hands over the turn.
    int toSecond[2], toFirst[2];
    ASSERT_EQ(::pipe(toSecond), 0);
    ASSERT_EQ(::pipe(toFirst), 0);
    // Blocks until the other process has sent its byte.
    auto wait = [](int fd) {
        char c;
        return ::read(fd, &c, 1) == 1;
    };
    auto go = [](int fd) { return ::write(fd, "g", 1) == 1; };
    // Nothing has been logged before the forks, so neither child starts with a copy of unfinished
    // text.
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        _SIMLOG("first run starts\n");
        // This piece is held back while the second run writes its two lines. The line is completed
        // after them, so it comes last in the expected text, unbroken.
        _SIMLOG("first run, a line in ");
        go(toSecond[1]);             // the other run opens the log and writes
        wait(toFirst[0]);
        _SIMLOG("two pieces\n");
        // _exit skips the normal cleanup at exit, so the log is closed by hand first.
        closeLog();
        ::_exit(0);
    }
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        wait(toSecond[0]);
        _SIMLOG("second run starts\n");
        _SIMLOG("second run ends\n");
        go(toFirst[1]);
        closeLog();
        ::_exit(0);
    }
    int status = 0;
    // Both children must have ended before the log is read.
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toSecond[0], toSecond[1], toFirst[0], toFirst[1]}) ::close(fd);
    EXPECT_EQ(logText(), "first run starts\nsecond run starts\nsecond run ends\nfirst run, a line in two pieces\n");
}

TEST_F(SimLogTest, RunWithAnOutputFolderKeepsItsLogThere) {
    _SIMLOG("before the folder is known\n");
    const std::string output = root_ + "/results";
    std::filesystem::create_directories(output);
    setRunOutputFolder(output);
    _SIMLOG("during the run\n");
    EXPECT_EQ(std::string(logFilePath()), output + "/sim.log");
    // The setting is cleared so that it does not carry over into later tests, as the folder goes
    // away with root_.
    setRunOutputFolder("");
    closeLog();
    EXPECT_EQ(readWhole(output + "/sim.log"), "during the run\n");
    EXPECT_EQ(logText(), "before the folder is known\n");
}

TEST_F(SimLogTest, LogAndCloseLogsTheLineAndReturnsTheResult) {
    _SIMLOG("init\n");
    // The first argument is the line number put into the log, the second is the result handed
    // back.
    EXPECT_EQ(logAndClose(42, 7), 7);
    EXPECT_EQ(logText(), "init\nReturning from line 42\n");
    // A write after closing appends instead of starting over.
    _SIMLOG("after close\n");
    EXPECT_EQ(logText(), "init\nReturning from line 42\nafter close\n");
}

TEST_F(SimLogTest, FormatAndResultAreCutAt256Characters) {
    std::string longText(300, 'x');
    // Here the result of formatting is cut, two calls later the format itself. The "|" written
    // after each shows where the cut fell: after 256 of the 300 characters.
    _SIMLOG("%s", longText.c_str());
    _SIMLOG("|");
    _SIMLOG(longText.c_str());
    _SIMLOG("|");
    // A cut through a conversion drops the half conversion, never reads an
    // argument that was not passed.
    std::string splitFormat = std::string(255, 'y') + "%d";
    // The format is 257 characters long: 255 y's, '%' and 'd'. Cut at 256 it ends in a lone '%',
    // which is dropped, leaving the 255 y's and the 5 unused.
    _SIMLOG(splitFormat.c_str(), 5);
    closeLog();
    EXPECT_EQ(logText(), std::string(256, 'x') + "|" + std::string(256, 'x') + "|" +
                             std::string(255, 'y'));
}

TEST_F(SimLogTest, LogThatCannotBeCreatedLosesWritesSilently) {
    // A regular file stands where a parent folder is needed, so creating "sub" below it fails
    // whatever rights the user has.
    std::string blocker = root_ + "/a-file";
    std::ofstream(blocker) << "not a folder";
    ::setenv("DRAVEX_LOG_DIR", (blocker + "/sub").c_str(), 1);
    _SIMLOG("lost %d\n", 1);
    _SIMLOG("lost too\n");
    // The result must come through even though there is no log to write to.
    EXPECT_EQ(logAndClose(3, 9), 9);
    EXPECT_TRUE(testHost().messages.empty());
    EXPECT_FALSE(std::filesystem::exists(blocker + "/sub"));
}

TEST_F(SimLogTest, PathFollowsStateFolderRules) {
    struct Case {
        const char* logDir;
        const char* state;
        const char* home;
        const char* expected;
    };
    // DRAVEX_LOG_DIR wins and is used as it stands, while the other two get "dravex" added. An
    // empty XDG_STATE_HOME counts as not set and falls back to HOME.
    const Case cases[] = {
        {"/over/ride", "/st", "/home/u", "/over/ride/sim.log"},
        {nullptr, "/st", "/home/u", "/st/dravex/sim.log"},
        {nullptr, "", "/home/u", "/home/u/.local/state/dravex/sim.log"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/state/dravex/sim.log"},
    };
    for (const Case& c : cases) {
        // A null value removes the variable, so nothing from the row before stays behind.
        auto set = [](const char* name, const char* value) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        };
        set("DRAVEX_LOG_DIR", c.logDir);
        set("XDG_STATE_HOME", c.state);
        set("HOME", c.home);
        // The log is not reset between rows, so the path has to follow the environment at each
        // call.
        EXPECT_EQ(std::string(logFilePath()), c.expected);
    }
}

}  // namespace
}  // namespace dvx
