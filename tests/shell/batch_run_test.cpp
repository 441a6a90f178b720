// The built program in batch mode: a diagram that cannot be opened makes
// the run fail with a message on stderr and never waits; options alone run
// nothing and succeed. Damaged diagrams once ran with exit 0 and no word:
// an empty file or one cut off inside a record fails, other damage is
// said with its line; -re without a diagram once exited 0 silently; and a
// batch run once put its diagram on the window's recent-file list.
#include <sys/wait.h>

#include "shell_fixture.h"

namespace dvx::test {
namespace {

struct BatchCase {
    const char* arguments;
    int exitCode;               // -1: any failure
    const char* stderrHas;      // "" when nothing in particular
    const char* stderrHasNot;
    const char* diagram = nullptr;   // the text of d.dvx, when given
};

#define HEADER "; Dravex Block Diagram Format (DBDF)\r\n; x\r\nPV=1.500\r\nPE=1\r\n"
#define TWO_BLOCKS HEADER "N.1=\"const\"(3)*1x1\r\nN.2=\"gain\"(2)*9x1\r\n"

const BatchCase kBatchCases[] = {
    {"-re missing.dvx", -1, "Dravex: Can't open missing.dvx", "Command (55)"},
    {"-re missing", -1, "Dravex: Can't open missing.dvx", "Command (55)"},
    {"-ne", 0, "", "not implemented"},
    {"-q", 0, "Dravex: Unknown option -q", "not implemented"},
    {"-re", 64, "Usage: dravex", "Dravex:"},
    {"-re -I3", 64, "Usage: dravex", "Dravex:"},
    {"-re d.dvx", 0, "", "Dravex:", TWO_BLOCKS "I.2.i1=1.o1\r\n"},
    {"-re d.dvx", 1, "Dravex: Line 1: the file is empty", "Command (55)", ""},
    {"-re d.dvx", 1, "Dravex: Line 7: the file ends inside a record", "Command (55)", TWO_BLOCKS "I.2.i1=1"},
    {"-re d.dvx", 0, "Dravex: Line 7: connection names block 7", "Can't open", TWO_BLOCKS "I.2.i1=7.o1\r\n"},
    {"-re d.dvx", 0, "version 1.60 is newer than this Dravex; it was read as version 1.5", "Can't open",
     "; Dravex Block Diagram Format (DBDF)\r\n; x\r\nPV=1.600\r\nPE=1\r\nN.1=\"const\"(3)*1x1\r\n"},
    {"--print-pdf out.pdf d.dvx", 0, "", "Can't open", TWO_BLOCKS "I.2.i1=1.o1\r\n"},
};

class BatchProgram : public ShellTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchProgram, ExitCodeAndMessages) {
    const BatchCase& c = GetParam();
    if (c.diagram) makeFile("d.dvx", c.diagram);
    const std::string errors = (tempDir() / "stderr.txt").string();
    const std::string command = "cd '" + tempDir().string() + "' && '" DRAVEX_BINARY_DIR
                                "/bin/dravex' " + c.arguments + " </dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (c.exitCode >= 0) EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    else EXPECT_NE(WEXITSTATUS(status), 0);

    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.stderrHas), std::string::npos) << text;
    EXPECT_EQ(text.find(c.stderrHasNot), std::string::npos) << text;
    // A batch run leaves the window's recent-file list alone.
    std::ifstream settings(tempDir() / "config" / "dravex" / "dravex.ini");
    const std::string kept((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept.find("File1"), std::string::npos) << kept;
}

INSTANTIATE_TEST_SUITE_P(Table, BatchProgram, ::testing::ValuesIn(kBatchCases));

}  // namespace
}  // namespace dvx::test
