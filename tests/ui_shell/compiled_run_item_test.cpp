// Simulate > Compiled Run: a check item kept in the settings file; a run
// with it on gives the interpreted run's export; without a compiler the
// run goes interpreted and the status bar says so.
#include <QStatusBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/compiled_run.h"
#include "files/settings_keys.h"
#include "model/util/command_numbers.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// Runs the oscillator example through the window and compares the rows it exports with compiled
// running off and on. The fixture points the cache at a folder of its own; runOscillator() opens
// the file, starts the run, pumps events until it ends and returns the export without its first
// line. The Compiled Run item has to be switched before that call.
std::string dataRows(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without a newline npos + 1 wraps to 0 and the whole text comes back; a file that can't be
    // opened gives an empty string.
    return text.substr(text.find('\n') + 1);
}

class CompiledRunItem : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        cache_ = fs::temp_directory_path() / ("dravex_ui_compiled_" + std::to_string(::getpid()));
        ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("DRAVEX_CC");
        fs::remove_all(cache_);
        WindowTest::TearDown();
    }
    // Runs the oscillator to its end; its export's rows.
    std::string runOscillator() {
        const std::string file = example("oscillator.dvx");
        EXPECT_TRUE(openDiagramFile(file));
        window->diagramArea()->reload();
        // Armed before the command is sent, since the box comes up in the course of the run.
        auto end = answerNextBox("OK");   // "Simulation complete ..."
        trigger(kCmdGo);
        // The bound turns a run that never ends into a failed expectation instead of a hang.
        for (int i = 0; i < 100000 && window->running(); ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(window->running());
        return dataRows(fs::path(file).parent_path() / "oscillator.dat");
    }
    fs::path cache_;
};

TEST_F(CompiledRunItem, IsACheckItemKeptInTheSettings) {
    EXPECT_FALSE(item(ui::kCmdCompiledRun)->isChecked());
    trigger(ui::kCmdCompiledRun);
    EXPECT_TRUE(item(ui::kCmdCompiledRun)->isChecked());
    EXPECT_TRUE(compiledRunOptions().enabled);
    EXPECT_EQ(setting(kCompiledRunKey), "1");
    trigger(ui::kCmdCompiledRun);
    EXPECT_FALSE(item(ui::kCmdCompiledRun)->isChecked());
    EXPECT_FALSE(compiledRunOptions().enabled);
    EXPECT_EQ(setting(kCompiledRunKey), "0");
}

TEST_F(CompiledRunItem, ARunWithItGivesTheInterpretedExport) {
    const std::string interpreted = runOscillator();
    trigger(ui::kCmdCompiledRun);
    // A fresh compile and a load from the cache both count, so the sum rises by one whichever
    // happens.
    const int compilesBefore = compiledRunCounters().compiles + compiledRunCounters().cacheLoads;
    const std::string compiled = runOscillator();
    EXPECT_EQ(compiledRunCounters().compiles + compiledRunCounters().cacheLoads, compilesBefore + 1);
    // Two empty exports would also compare equal, so the size is checked too.
    EXPECT_GT(interpreted.size(), 1000u);
    // A plain bool keeps both whole exports out of the failure message.
    EXPECT_TRUE(compiled == interpreted);
}

TEST_F(CompiledRunItem, WithoutACompilerTheStatusBarSaysTheRunIsInterpreted) {
    ::setenv("DRAVEX_CC", "/nonexistent/cc", 1);
    trigger(ui::kCmdCompiledRun);
    runOscillator();
    EXPECT_NE(window->statusBar()->currentMessage().toStdString().find("the run goes interpreted"),
              std::string::npos)
        << window->statusBar()->currentMessage().toStdString();
}

}  // namespace
}  // namespace dvx::test
