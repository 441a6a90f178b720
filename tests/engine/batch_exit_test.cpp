// `dravex -re` end to end: the program opens a diagram, runs it to the end
// without an end message and exits with a code that tells how it went.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/batch_run.h"
#include "engine/run_control.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// const -> integrator -> plot, plus `extra` lines; step and end time given.
std::string diagram(const std::string& step, const std::string& extra = "") {
    return "PV=1.500\nPS=0\nPE=1\nPP=" + step +
           "\nPI=170\n"
           "N.1=\"const\"(1)*2x4\n"
           "N.2=\"integrator\"(0,0)*14x4\n"
           "N.3=\"plot\"*30x2*40x24\n" +
           extra +
           "I.2.i1=1.o1\n"
           "I.3.i1=2.o1\n";
}

struct BatchCase {
    const char* name;
    std::string text;        // empty: the file does not exist
    int exitCode;
    const char* stderrFragment;
};

class BatchExitTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchExitTest, ExitCodeTellsHowTheRunWent) {
    const BatchCase& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("dravex_batch_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "fixture.dvx";
    if (!c.text.empty()) std::ofstream(file) << c.text;
    const fs::path errors = dir / "stderr.txt";
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                                dir.string() + "' XDG_STATE_HOME='" + dir.string() + "' '" DRAVEX_BINARY_DIR
                                "/bin/dravex' -re '" + file.string() + "' 2>'" + errors.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << text;
    if (c.stderrFragment[0]) {
        EXPECT_NE(text.find(c.stderrFragment), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("Simulation complete"), std::string::npos) << text;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BatchExitTest,
    ::testing::Values(
        BatchCase{"Completed", diagram("0.1"), kExitSuccess, ""},
        BatchCase{"Missing", "", kExitOpenFailed, "Can't open"},
        BatchCase{"ZeroStep", diagram("0"), kExitRunFailed, "Error, time panel == 0."},
        // A stop block fed by the const ends the run at its first step.
        BatchCase{"StopBlock", diagram("0.1", "N.4=\"stop\"*30x30\nI.4.i1=1.o1\n"), kExitSuccess, ""},
        // An error block fed by the const fires at the first step.
        BatchCase{"ErrorBlock", diagram("0.1", "N.4=\"error\"*30x30\nI.4.i1=1.o1\n"), kExitBlockError, ""},
        // A loop through a gain alone: the question takes its batch default,
        // Yes (the loop is iterated and converges).
        BatchCase{"AlgebraicLoop",
                  "PV=1.500\nPS=0\nPE=1\nPP=0.1\nPI=170\n"
                  "N.1=\"summingJunction\"*2x4\nN.2=\"gain\"(0.5)*14x4\nN.3=\"plot\"*30x2*40x24\n"
                  "I.2.i1=1.o1\nI.1.i1=2.o1\nI.3.i1=2.o1\n",
                  kExitSuccess,
                  "Algebraic loop on gain-2 detected, iterate for convergence? [answered: Yes, the batch default]"},
        // x' = 1e300 x from 1: the state overflows in the step to 0.2; the
        // run goes on to its end and counts as one with a block error.
        BatchCase{"DivergingState",
                  "PV=1.500\nPS=0\nPE=1\nPP=0.1\nPI=170\n"
                  "N.1=\"integrator\"(1,0)*2x4\nN.2=\"gain\"(1e300)*14x4\nN.3=\"plot\"*30x2*40x24\n"
                  "I.2.i1=1.o1\nI.1.i1=2.o1\nI.3.i1=1.o1\n",
                  kExitBlockError, "integrator1 is not finite (inf) at time = 0.2 [block integrator1]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dvx::test
