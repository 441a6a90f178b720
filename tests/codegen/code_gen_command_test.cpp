// The Code Gen command's folders: "codeGenDir" read when none is
// remembered, the working directory during generation, the folder stored
// after a success and the return to the diagram's folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/command_table.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/view.h"
#include "codegen/code_gen_command.h"
#include "engine/engine_fixture.h"
#include "files/settings.h"
#include "files/settings_keys.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// Gives each run its own folder tree, named by process number so that runs at the same time do not
// mix. XDG_CONFIG_HOME points into it to keep the user's own settings out of the tests.
class CodeGenCommand : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetCodeGenCommandForTests();
        root_ = fs::temp_directory_path() / ("dvx-codegen-cmd-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "diagram");
        fs::create_directories(root_ / "out");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        savedXdg_ = old ? old : "";
        // Kept apart from the text: an unset variable and an empty one both leave savedXdg_ empty
        // but are restored differently.
        hadXdg_ = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        savedCwd_ = fs::current_path();
        // The diagram's path supplies both the proposed name, "plant.c", and the folder to return
        // to.
        shellState().currentFileName = (root_ / "diagram" / "plant.dvx").string();
    }
    void TearDown() override {
        // Leaves the tree before remove_all deletes it, so the process does not stay in a folder
        // that is gone.
        fs::current_path(savedCwd_);
        if (hadXdg_) ::setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(root_);
        resetCodeGenCommandForTests();
        EngineTest::TearDown();
    }
    fs::path root_, savedCwd_;
    std::string savedXdg_;
    bool hadXdg_ = false;
};

TEST_F(CodeGenCommand, FoldersOfTheCommand) {
    EXPECT_EQ(proposedCodeFileName(), "plant.c");
    ASSERT_TRUE(writeSettingText(kCodeGenDirKey, (root_ / "out").string()));
    EXPECT_EQ(enterCodeGenFolder(), (root_ / "out").string());
    EXPECT_EQ(fs::current_path(), root_ / "out");
    wire(make("sin"), make("display"));
    // The bare name is resolved against the working directory, which enterCodeGenFolder has set to
    // "out", so the order of these calls matters.
    ASSERT_TRUE(runCodeGen("plant.c"));
    EXPECT_TRUE(fs::exists(root_ / "out" / "plant.c"));
    EXPECT_EQ(fs::current_path(), root_ / "diagram");
    std::string stored;
    readSettingText(kCodeGenDirKey, stored, kCodeGenDirMaxChars);
    EXPECT_EQ(stored, (root_ / "out").string());
    // Remembered now: the setting is not read again.
    ASSERT_TRUE(writeSettingText(kCodeGenDirKey, (root_ / "config").string()));
    EXPECT_EQ(enterCodeGenFolder(), (root_ / "out").string());
}

TEST_F(CodeGenCommand, FailedWriteStoresNothing) {
    fs::current_path(root_ / "diagram");
    EXPECT_EQ(enterCodeGenFolder(), "");
    // The folder "missing" is not created, so the file cannot be opened. No folder was set
    // beforehand, so the 0 read below shows that the failed run stored none.
    EXPECT_FALSE(runCodeGen((root_ / "missing" / "x.c").string()));
    EXPECT_TRUE(hostLog().sawMessage("Can not create"));
    std::string stored;
    EXPECT_EQ(readSettingText(kCodeGenDirKey, stored, kCodeGenDirMaxChars), 0);
}

// The save dialog answers with a name chosen beforehand ("" = Cancel).
class ChosenNameView : public HeadlessView {
public:
    std::string answer;
    std::string proposed;
    // Recorded while the dialog is open, because the command has left the folder again by the time
    // it returns.
    std::string cwdWhenAsked;
    std::string chooseFileToSave(const std::string& current) override {
        proposed = current;
        cwdWhenAsked = fs::current_path().string();
        return answer;
    }
};

TEST_F(CodeGenCommand, CommandAsksForTheFileInTheCodeGenFolder) {
    ChosenNameView v;
    setView(&v);
    ASSERT_TRUE(writeSettingText(kCodeGenDirKey, (root_ / "out").string()));
    wire(make("sin"), make("display"));
    // Cancel still counts as handled: no file is written, and the working directory goes back to
    // the diagram's folder just as after a success.
    v.answer = "";
    EXPECT_EQ(dispatchCommand(kCmdCodeGen), CommandResult::kHandled);
    EXPECT_EQ(v.proposed, "plant.c");
    EXPECT_EQ(v.cwdWhenAsked, (root_ / "out").string());
    EXPECT_FALSE(fs::exists(root_ / "out" / "plant.c"));
    EXPECT_EQ(fs::current_path(), root_ / "diagram");
    v.answer = "plant.c";
    EXPECT_EQ(dispatchCommand(kCmdCodeGen), CommandResult::kHandled);
    EXPECT_TRUE(fs::exists(root_ / "out" / "plant.c"));
    EXPECT_EQ(fs::current_path(), root_ / "diagram");
    // The view is a local object, so it is taken out of use before it goes out of scope.
    setView(nullptr);
}

}  // namespace
}  // namespace dvx::test
