// Command-line scanning: option bits, the -I method rule, unknown options
// reported with the rest of the line, and the file names of the second pass.
#include "app/command_line.h"

#include "shell_fixture.h"

namespace dvx::test {
namespace {

// Feeds command lines from a table through the splitter and then through two scans of the same
// words: scanOptions returns the flags and method code and reports unknown options to the host,
// scanDiagramNames returns the file names. The recorded messages are cleared between the two
// scans, so the silence of the second is checked on its own. The later tests pass scanned options
// to applyCommandLineOptions and read the result from the simulation settings and the shell state.
struct ScanCase {
    const char* line;
    unsigned flags;
    int methodCode;
    std::vector<std::string> names;
    std::vector<std::string> messages;
};

// The three bits that -re sets together; -r alone gives kStartRun and -ne alone gives
// kNoEndMessage.
constexpr unsigned kAllBatch = kStartRun | kNoEndMessage | kExitAfterRun;

// An unknown option does not stop the scan: "-I7 -x" gives one message from -I7 to the end of the
// line and a second one for -x. A digit of 0 does not cancel an earlier one, so "-I3 -I0" still
// ends with kMethodRK4.
const ScanCase kScanCases[] = {
    {"", 0, 0, {}, {}},
    {"-I0", 0, 0, {}, {}},
    {"-I6", 0, kMethodBackwardEuler, {}, {}},
    {"-I1 -i", kStartMinimized, kMethodTrapezoidal, {}, {}},
    {"-ne", kNoEndMessage, 0, {}, {}},
    {"-r model", kStartRun, 0, {"model"}, {}},
    {"-re a.dvx\tb", kAllBatch, 0, {"a.dvx", "b"}, {}},
    {"one.dvx -re two.dvx", kAllBatch, 0, {"one.dvx", "two.dvx"}, {}},
    {"-q a.dvx -ne", kNoEndMessage, 0, {"a.dvx"}, {"Unknown option -q a.dvx -ne"}},
    {"-I7 -x", 0, 0, {}, {"Unknown option -I7 -x", "Unknown option -x"}},
    {"-rx -I", 0, 0, {}, {"Unknown option -rx -I", "Unknown option -I"}},
    {"-I3 -I0", 0, kMethodRK4, {}, {}},
};

class CommandLineScan : public ShellTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(CommandLineScan, FlagsMethodNamesAndMessages) {
    const ScanCase& c = GetParam();
    const std::vector<std::string> words = splitCommandLine(c.line);
    const CommandLineOptions options = scanOptions(words);
    EXPECT_EQ(options.startupFlags, c.flags);
    EXPECT_EQ(options.methodCode, c.methodCode);
    std::vector<std::string> shown;
    for (const RecordedMessage& m : host().messages) shown.push_back(m.text);
    EXPECT_EQ(shown, c.messages);
    // The second pass sees only the names and reports nothing again.
    host().clear();
    EXPECT_EQ(scanDiagramNames(words), c.names);
    EXPECT_TRUE(host().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineScan, ::testing::ValuesIn(kScanCases));

TEST_F(ShellTest, SplitCommandLineSeparatesOnBlanksAndTabs) {
    EXPECT_EQ(splitCommandLine("  -r\t\ta.dvx  b "), (std::vector<std::string>{"-r", "a.dvx", "b"}));
    EXPECT_TRUE(splitCommandLine(" \t ").empty());
}

TEST_F(ShellTest, MethodDigitZeroKeepsTheStoredMethod) {
    simSettings().method = kMethodRK4;
    applyCommandLineOptions(scanOptions({"-I0"}));
    EXPECT_EQ(simSettings().method, kMethodRK4);
}

TEST_F(ShellTest, MethodDigitSixSelectsBackwardEuler) {
    applyCommandLineOptions(scanOptions({"-I6"}));
    // Compared with a literal, so a renumbered kMethodBackwardEuler is noticed here even if the
    // scan table, which uses the name, still passes.
    EXPECT_EQ(simSettings().method, 176);
}

TEST_F(ShellTest, OptionsSetTheStartupFlagsOfTheShell) {
    applyCommandLineOptions(scanOptions({"-i", "-re"}));
    EXPECT_EQ(shellState().startupFlags, kStartMinimized | kAllBatch);
}

}  // namespace
}  // namespace dvx::test
