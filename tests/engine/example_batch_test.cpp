// Batch runs of real diagrams: every bundled example runs to its end with
// exit code 0 and nothing on stderr, and a division by zero is reported
// with the block named while the run goes on to its end time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/batch_run.h"
#include "engine/run_control.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

struct BatchResult {
    int exitCode = -1;
    std::string errors;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `dravex -re file` in `dir` with settings and log kept inside it.
BatchResult runBatch(const fs::path& dir, const fs::path& file) {
    const fs::path errors = dir / "stderr.txt";
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                                dir.string() + "' XDG_STATE_HOME='" + dir.string() + "' '" DRAVEX_BINARY_DIR
                                "/bin/dravex' -re '" + file.string() + "' 2>'" + errors.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    BatchResult r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.errors = readAll(errors);
    return r;
}

// A folder of its own: several builds may run these tests at the same time.
fs::path freshDir(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("dravex_examples_" + name + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp " << pattern;
    return pattern;
}

TEST(ExampleBatchRuns, EveryExampleRunsCleanly) {
    const fs::path examples = fs::path(DRAVEX_SOURCE_DIR) / "examples";
    const fs::path dir = freshDir("all");
    // Sub-folders (examples/neural) hold examples with tests of their own.
    for (const auto& entry : fs::directory_iterator(examples))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
    int diagrams = 0;
    for (const auto& entry : fs::directory_iterator(examples)) {
        if (entry.path().extension() != ".dvx") continue;
        ++diagrams;
        const BatchResult r = runBatch(dir, dir / entry.path().filename());
        EXPECT_EQ(r.exitCode, kExitSuccess) << entry.path().filename() << "\n" << r.errors;
        EXPECT_EQ(r.errors, "") << entry.path().filename();
    }
    EXPECT_GE(diagrams, 3);
    // The oscillator records every step of its 0..20 s run at 0.01 s.
    const std::string data = readAll(dir / "oscillator.dat");
    EXPECT_EQ(data.rfind("#I=0,20,0.01;", 0), 0u) << data.substr(0, 80);
    long rows = 0;
    for (char c : data) rows += c == '\n';
    EXPECT_EQ(rows - 1, 2001);
    fs::remove_all(dir);
}

// const 0 -> 1/X -> export: the error names the block, the run goes on to
// its end time (every row is written) and the exit code reports the error.
TEST(ExampleBatchRuns, DivisionByZeroIsReportedAndTheRunGoesOn) {
    const fs::path dir = freshDir("divide");
    std::ofstream(dir / "divide.dvx") << "PV=1.500\nPS=0\nPE=1\nPP=0.1\nPI=170\n"
                                         "N.1=\"const\"(0)*2x4\nN.2=\"1/X\"*14x4\n"
                                         "N.3=\"export\"*30x2#1,0\nn=\"out.dat\"\n"
                                         "I.2.i1=1.o1\nI.3.i1=2.o1\n";
    const BatchResult r = runBatch(dir, dir / "divide.dvx");
    EXPECT_EQ(r.exitCode, kExitBlockError) << r.errors;
    EXPECT_NE(r.errors.find("Divide by zero [block 1/X2]"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("aborted"), std::string::npos) << r.errors;
    const std::string data = readAll(dir / "out.dat");
    long rows = 0;
    for (char c : data) rows += c == '\n';
    EXPECT_EQ(rows - 1, 11) << data;
    fs::remove_all(dir);
}

// dx/dt = -x^5 from 100 with adaptive RK5 and the least step 1e-6: the
// step that keeps it stable (about 3 / (5 x^4) = 6e-9) lies below the least
// step, so no trial gives a finite error. Such a step used to be accepted,
// and the export wrote NaN rows for the rest of the run with exit code 4.
// It is a failed run now (exit 2), and nothing that is not a number is
// written: the export holds the rows up to the failed step, here the start
// value alone.
TEST(ExampleBatchRuns, AdaptiveStepWithoutAFiniteErrorFailsTheRun) {
    const fs::path dir = freshDir("rk5");
    std::ofstream(dir / "stiff.dvx") << "PV=1.500\nPS=0\nPE=1\nPP=0.1\nPI=174\nPN=1e-06\nPL=5\n"
                                        "N.1=\"integrator\"(100,0)*2x4\nN.2=\"pow\"(5)*14x4\n"
                                        "N.3=\"gain\"(-1)*20x4\nN.4=\"export\"*30x2#1,0\nn=\"out.dat\"\n"
                                        "I.2.i1=1.o1\nI.3.i1=2.o1\nI.1.i1=3.o1\nI.4.i1=1.o1\n";
    const BatchResult r = runBatch(dir, dir / "stiff.dvx");
    EXPECT_EQ(r.exitCode, kExitRunFailed) << r.errors;
    EXPECT_NE(r.errors.find("Adaptive Runge Kutta step failed at time = 0: its error is not finite"),
              std::string::npos)
        << r.errors;
    const std::string data = readAll(dir / "out.dat");
    ASSERT_NE(data.find('\n'), std::string::npos) << data;
    const std::string rows = data.substr(data.find('\n') + 1);
    EXPECT_EQ(rows, "\t100\n");
    fs::remove_all(dir);
}

// Messages raised outside any block's routine name no block. The fixed-
// point solver's "no convergence" came after the step's evaluations and
// was tagged with the last block they had run (the export) from the second
// step on.
TEST(ExampleBatchRuns, SolverMessagesNameNoBlock) {
    const fs::path dir = freshDir("solver");
    // x = 1 + 2 x through a sum and a gain, one iteration per step.
    std::ofstream(dir / "loop.dvx") << "PV=1.500\nPS=0\nPE=0.2\nPP=0.1\nPI=170\nPC=1,1,0.0001,1,1e-07\n"
                                       "N.1=\"const\"(1)*2x4\nN.2=\"summingJunction\"*8x4\n"
                                       "N.3=\"gain\"(2)*14x4\nN.4=\"export\"*30x2#1,0\nn=\"out.dat\"\n"
                                       "I.2.i1=1.o1\nI.2.i2=3.o1\nI.3.i1=2.o1\nI.4.i1=2.o1\n";
    const BatchResult r = runBatch(dir, dir / "loop.dvx");
    EXPECT_EQ(r.exitCode, kExitNoConvergence) << r.errors;
    int lines = 0;
    for (std::size_t at = r.errors.find("no convergence"); at != std::string::npos;
         at = r.errors.find("no convergence", at + 1)) {
        ++lines;
        const std::string line = r.errors.substr(at, r.errors.find('\n', at) - at);
        EXPECT_EQ(line.find("[block"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 3) << r.errors;   // one per step: 0, 0.1, 0.2
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dvx::test
