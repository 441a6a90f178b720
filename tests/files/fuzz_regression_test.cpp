// Replays every input the fuzzer found worth keeping
// (tests/data/fuzz-regressions/*) and the examples through the reader in
// both modes, as the fuzz target does: each must end with result 0 or 1,
// leave a sound model after every load, order and run a few steps, and
// what was read must save and reopen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/execution_lists.h"
#include "engine/run_control.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "file_test_support.h"
#include "model/invariants.h"
#include "model/util/recovery.h"

namespace dvx {
namespace {

class FuzzRegressions : public test::FileTest {
protected:
    void TearDown() override {
        resetRunControlForTests();
        resetExecutionListsForTests();
        test::FileTest::TearDown();
    }
    // Four steps whatever the file's header says, no pacing, no restarts.
    static void runAFewSteps() {
        runAtRecoveryPoint([] {
            SimSettings& s = simSettings();
            if (!(s.stepSize > 1e-6 && s.stepSize < 1e6)) s.stepSize = 0.1;
            s.startTime = 0.0;
            s.endTime = 3 * s.stepSize;
            s.minStep = s.stepSize * 1e-3;
            s.runRealTime = false;
            s.autoRestart = false;
            goCommand();
        });
        resetRunControlForTests();
        resetExecutionListsForTests();
    }
};

TEST_F(FuzzRegressions, EveryKeptInputEndsCleanly) {
    int replayed = 0;
    for (const char* dir : {"/tests/data/fuzz-regressions", "/examples"}) {
        const std::filesystem::path folder = std::string(DRAVEX_SOURCE_DIR) + dir;
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream f(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            clearDiagram();
            const int open = load(bytes, false);
            EXPECT_TRUE(open == 0 || open == 1) << entry.path();
            EXPECT_EQ(checkModelInvariants(), "") << entry.path() << " (open)";
            const int add = load(bytes, true);
            EXPECT_TRUE(add == 0 || add == 1) << entry.path();
            EXPECT_EQ(checkModelInvariants(), "") << entry.path() << " (add)";
            runAFewSteps();
            EXPECT_EQ(checkModelInvariants(), "") << entry.path() << " (run)";
            const std::string text = saved();
            clearDiagram();
            EXPECT_EQ(load(text, false), 1) << entry.path();
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 3);
}

}  // namespace
}  // namespace dvx
