// installView hands the window what it shows from the start; the one reset
// leaves the core wired as at start-up with the headless view.
#include "app/core_startup.h"
#include "files/diagram_font.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/undo.h"
#include "model/util/command_numbers.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

class MeasuringView : public ScriptedView {
public:
    bool measureFont(int sizeValue, const std::string& face, int* w, int* h) override {
        measured.push_back(face + " " + std::to_string(sizeValue));
        *w = 7;
        *h = 20;
        return true;
    }
    std::vector<std::string> measured;
};

TEST_F(ShellTest, InstallViewSendsTitleMenusAndTheMeasuredFont) {
    MeasuringView window;
    installView(&window);
    EXPECT_EQ(window.titles, (std::vector<std::string>{"Dravex-Diagram1"}));
    EXPECT_EQ(window.editMenuUpdates, 1);
    EXPECT_EQ(window.recentFileUpdates, 1);
    EXPECT_EQ(window.measured, (std::vector<std::string>{"Times New Roman -10"}));
    EXPECT_EQ(diagramFont().charWidth, 7);
    EXPECT_EQ(diagramFont().charHeight, 20);

    // Back to the headless rule: -10 is a 10 point character height, 13
    // pixels at 96 per inch plus a quarter of leading, four tenths wide,
    // both rounded up to even.
    installView(nullptr);
    EXPECT_NE(&view(), static_cast<View*>(&window));
    EXPECT_EQ(diagramFont().charWidth, 6);
    EXPECT_EQ(diagramFont().charHeight, 16);
}

TEST_F(ShellTest, ResetLeavesTheCoreWiredWithAnEmptyDiagram) {
    ScriptedView window;
    setView(&window);
    unregisterCommand(kCmdGo);
    createBlockOfType(findBlockType("gain"), 10, 10);
    shellState().currentFileName = "/tmp/other.dvx";
    ASSERT_EQ(blockCount(), 1);

    resetCoreForTests();
    EXPECT_EQ(blockCount(), 0);
    EXPECT_NE(rootCompound(), nullptr);
    EXPECT_EQ(currentFileName(), "Diagram1");
    for (int command : {int(kCmdGo), int(kCmdNew), int(kCmdOpen), int(kCmdCut), int(kCmdUndo), int(kCmdReset)})
        EXPECT_TRUE(commandRegistered(command)) << command;
    // The headless view is back: the window hears nothing more.
    updateTitle();
    EXPECT_TRUE(window.titles.empty());
}

}  // namespace
}  // namespace dvx::test
