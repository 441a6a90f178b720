// A fixture that gives every shell test a clean shell: state, command
// table, posted commands, recent files, hooks and simulation settings reset,
// the settings file in a fresh temporary folder (XDG_CONFIG_HOME) and the
// working directory put back afterwards (opening a diagram changes it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/batch_run.h"
#include "app/command_table.h"
#include "app/core_startup.h"
#include "app/diagram_commands.h"
#include "app/linear_analysis.h"
#include "app/message_loop.h"
#include "app/recent_files.h"
#include "engine/sim_settings.h"
#include "model/shell_state.h"
#include "model/util/recovery.h"
#include "model/util/view.h"
#include "support/scripted_host.h"
#include "support/scripted_view.h"

namespace dvx::test {

// A scripted host whose message pump dispatches the posted commands, as
// the headless host does, so that the message loop can run in a test.
class PumpingHost : public ScriptedHost {
public:
    bool pumpOneMessage() override {
        ++pumps;
        return dispatchNextPostedCommand();
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDirectory_ = std::filesystem::current_path();
        char pattern[] = "/tmp/dravex-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tempDir_ = pattern;
        setenv("XDG_CONFIG_HOME", (tempDir_ / "config").c_str(), 1);
        setenv("DRAVEX_LOG_DIR", tempDir_.c_str(), 1);
        resetAll();
    }

    void TearDown() override {
        setHost(&testHost());
        std::filesystem::current_path(savedDirectory_);
        resetAll();
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }

    static void resetAll() { resetCoreForTests(); }

    // Creates a file under the temporary folder and returns its full path.
    std::string makeFile(const std::string& relative, const std::string& text = "x\n") {
        const std::filesystem::path path = tempDir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }

    const std::filesystem::path& tempDir() const { return tempDir_; }

    ScriptedHost& host() { return testHost(); }

    // Runs the message loop with `pumping` installed as the host.
    void runLoopWith(PumpingHost& pumping) {
        setHost(&pumping);
        runMessageLoop();
        setHost(&testHost());
    }

private:
    std::filesystem::path savedDirectory_;
    std::filesystem::path tempDir_;
};

}  // namespace dvx::test
