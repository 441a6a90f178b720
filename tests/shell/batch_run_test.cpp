// The built program in batch mode: a diagram that cannot be opened makes
// the run fail with a message on stderr and never waits; options alone run
// nothing and succeed.
#include <sys/wait.h>

#include "shell_fixture.h"

namespace dvx::test {
namespace {

struct BatchCase {
    const char* arguments;
    bool succeeds;
    const char* stderrHas;      // "" when nothing in particular
    const char* stderrHasNot;
};

const BatchCase kBatchCases[] = {
    {"-re missing.dvx", false, "Dravex: Can't open missing.dvx", "Command (55)"},
    {"-re missing", false, "Dravex: Can't open missing.dvx", "Command (55)"},
    {"-ne", true, "", "not implemented"},
    {"-q", true, "Dravex: Unknown option -q", "not implemented"},
};

class BatchProgram : public ShellTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchProgram, ExitCodeAndMessages) {
    const BatchCase& c = GetParam();
    const std::string errors = (tempDir() / "stderr.txt").string();
    const std::string command = "cd '" + tempDir().string() + "' && '" DRAVEX_BINARY_DIR
                                "/bin/dravex' " + c.arguments + " </dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (c.succeeds) EXPECT_EQ(WEXITSTATUS(status), 0);
    else EXPECT_NE(WEXITSTATUS(status), 0);

    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.stderrHas), std::string::npos) << text;
    EXPECT_EQ(text.find(c.stderrHasNot), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Table, BatchProgram, ::testing::ValuesIn(kBatchCases));

}  // namespace
}  // namespace dvx::test
