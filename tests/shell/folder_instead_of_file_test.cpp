// A folder by the name of the diagram to open used to throw out of the
// reader and abort the program (in a batch run, the window, printing to a
// file and code generation alike). It is refused as a diagram that cannot
// be opened, with the reason, and the program ends with 1.
#include <sys/wait.h>

#include "shell_fixture.h"

namespace dvx::test {
namespace {

using FolderInsteadOfFile = ShellTest;

TEST_F(FolderInsteadOfFile, OpenAndAddRefuseAFolderAndKeepTheDiagramInHand) {
    std::filesystem::create_directories(tempDir() / "d.dvx");
    std::filesystem::current_path(tempDir());
    shellState().currentFileName = (tempDir() / "kept.dvx").string();
    for (const char* typed : {"d", "d.dvx"}) {
        SCOPED_TRACE(typed);
        host().clear();
        EXPECT_FALSE(openDiagramFile(typed));
        EXPECT_EQ(host().lastMessage(), "Can't open d.dvx: Is a directory");
        EXPECT_EQ(shellState().currentFileName, (tempDir() / "kept.dvx").string());
        host().clear();
        EXPECT_FALSE(addDiagramFile(typed));
        EXPECT_EQ(host().lastMessage(), "Can't open d.dvx: Is a directory");
    }
}

struct ProgramCase {
    const char* program;
    const char* arguments;
};

class FolderInsteadOfFileProgram : public ShellTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(FolderInsteadOfFileProgram, EndsWithOneAndSaysWhy) {
    const ProgramCase& c = GetParam();
    const std::string bin = DRAVEX_BINARY_DIR "/bin/";
    const std::string errors = (tempDir() / "stderr.txt").string();
    if (std::string(c.arguments).find("--print-pdf") != std::string::npos) {
        const std::string help = (tempDir() / "help.txt").string();
        std::system(("'" + bin + "dravex' --help >'" + help + "'").c_str());
        std::ifstream in(help);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("--print-pdf") == std::string::npos) GTEST_SKIP() << "built without the window";
    }
    std::filesystem::create_directories(tempDir() / "d.dvx");
    const std::string command = "cd '" + tempDir().string() + "' && QT_QPA_PLATFORM=offscreen '" + bin +
                                c.program + "' " + c.arguments + " </dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Can't open d.dvx: Is a directory"), std::string::npos) << text;
    EXPECT_EQ(text.find("terminate"), std::string::npos) << text;
}

const ProgramCase kProgramCases[] = {
    {"dravex", "-re d.dvx"},
    {"dravex", "-re d"},
    {"dravex-codegen", "d.dvx out.c"},
    {"dravex", "--print-pdf out.pdf d.dvx"},
};

INSTANTIATE_TEST_SUITE_P(Table, FolderInsteadOfFileProgram, ::testing::ValuesIn(kProgramCases));

}  // namespace
}  // namespace dvx::test
