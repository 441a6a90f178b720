// The program's own options: --help and --version are answered before
// anything starts, -re chooses the batch road, unknown options are counted
// so that a batch run can end with its own exit code; and the progress
// line of a batch run on a terminal.
#include <sys/wait.h>

#include "app/batch_progress.h"
#include "app/command_line.h"
#include "files/settings.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

struct RequestCase {
    const char* line;
    bool help;
    bool version;
    bool batch;
    int unknown;
};

const RequestCase kRequestCases[] = {
    {"", false, false, false, 0},
    {"--help", true, false, false, 0},
    {"-h a.dvx", true, false, false, 0},
    {"--version", false, true, false, 0},
    {"-re a.dvx", false, false, true, 0},
    {"-re -q a.dvx -zz", false, false, true, 2},
    {"-I3 -I9 -i -ne -r x", false, false, false, 1},
    {"--verbose", false, false, false, 1},
};

class CommandLineRequestTable : public ShellTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(CommandLineRequestTable, ClassifiesWithoutMessages) {
    const RequestCase& c = GetParam();
    const CommandLineRequest r = classifyCommandLine(splitCommandLine(c.line));
    EXPECT_EQ(r.help, c.help);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.batch, c.batch);
    EXPECT_EQ(r.unknownOptions, c.unknown);
    EXPECT_TRUE(host().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineRequestTable, ::testing::ValuesIn(kRequestCases));

TEST_F(ShellTest, UsageNamesOptionsExitCodesSettingsAndLog) {
    const std::string usage = usageText();
    for (const char* part : {"-re", "-I<d>", "--help", "--version", "Exit codes", "  5  ", "sim.log"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_NE(usage.find(settingsFilePath()), std::string::npos);
    EXPECT_EQ(versionText(), "Dravex 1.5");
}

struct ProgramCase {
    const char* arguments;
    int exitCode;
    const char* stdoutHas;
};

// The real program: the options answered at once, and the unknown-option
// code only when the batch run itself succeeded.
const ProgramCase kProgramCases[] = {
    {"--help", 0, "Usage: dravex"},
    {"--version", 0, "Dravex 1.5"},
    {"-re osc.dvx", 0, ""},
    {"-re osc.dvx -zz", kExitUnknownOption, ""},
    {"-re missing.dvx -zz", 1, ""},
};

class ProgramOptions : public ShellTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramOptions, ExitCodeAndOutput) {
    const ProgramCase& c = GetParam();
    std::filesystem::copy_file(DRAVEX_SOURCE_DIR "/examples/oscillator.dvx", tempDir() / "osc.dvx");
    const std::string out = (tempDir() / "stdout.txt").string();
    const std::string command = "cd '" + tempDir().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" DRAVEX_BINARY_DIR
                                "/bin/dravex' " + c.arguments + " </dev/null >'" + out + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.stdoutHas), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramOptions, ::testing::ValuesIn(kProgramCases));

TEST(BatchProgress, RedrawsAtMostFourTimesASecond) {
    BatchProgress progress(false);
    // Calls at these milliseconds; a redraw is due 250 ms after the last one.
    const std::pair<std::int64_t, bool> calls[] = {{1000, true}, {1100, false}, {1249, false},
                                                   {1250, true}, {1499, false}, {1600, true}};
    for (const auto& [now, due] : calls) EXPECT_EQ(progress.due(now), due) << now;
}

TEST(BatchProgress, LineShowsTimeAgainstEndTime) {
    EXPECT_EQ(BatchProgress::lineText(2.5, 10.0, 0.0), "Dravex: t = 2.5 of 10 (25%)");
    EXPECT_EQ(BatchProgress::lineText(15.0, 20.0, 10.0), "Dravex: t = 15 of 20 (50%)");
    // Out of range and an empty span are clamped.
    EXPECT_EQ(BatchProgress::lineText(-1.0, 1.0, 0.0), "Dravex: t = -1 of 1 (0%)");
    EXPECT_EQ(BatchProgress::lineText(5.0, 5.0, 5.0), "Dravex: t = 5 of 5 (100%)");
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The real program on a pseudo-terminal (util-linux `script`) draws the
// line and erases it; with stderr in a file nothing of it appears.
TEST_F(ShellTest, ProgressOnATerminalOnly) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "util-linux script is not installed";
    std::filesystem::copy_file(DRAVEX_SOURCE_DIR "/examples/oscillator.dvx", tempDir() / "osc.dvx");
    const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY '" DRAVEX_BINARY_DIR "/bin/dravex' -re osc.dvx";
    const std::string cd = "cd '" + tempDir().string() + "' && ";
    ASSERT_EQ(std::system((cd + program + " 2>file.txt").c_str()), 0);
    EXPECT_EQ(readFile(tempDir() / "file.txt").find("t = "), std::string::npos);
    const std::string onTerminal = cd + "script -qec \"" + program + "\" /dev/null </dev/null >tty.txt";
    ASSERT_EQ(std::system(onTerminal.c_str()), 0);
    const std::string tty = readFile(tempDir() / "tty.txt");
    const auto line = tty.find("\rDravex: t = ");
    ASSERT_NE(line, std::string::npos) << tty;
    // Erased after the last drawing.
    EXPECT_NE(tty.find("\r\033[K", line + 1), std::string::npos);
}

}  // namespace
}  // namespace dvx::test
