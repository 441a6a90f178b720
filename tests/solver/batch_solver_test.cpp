// Batch runs (dravex -re) of diagrams that need the solver or the
// optimizer: the algebraic-loop question answered Yes and said on stderr, a
// step that does not converge in the exit code, and --optimize on the
// lag-fitting example (printed fit, the export file of the fitted run, the
// exit code of a minimizer stopped by its iteration limit).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "model/util/exit_codes.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// Drives the built dravex program as a child process and judges it from outside, by its exit code,
// its two captured output streams and the files it writes. Each test first puts its diagram into a
// scratch folder, as generated text or as a copied example, then calls run(), which fills a
// BatchResult. readAll and values turn export files and printed lines into something to compare.
// The folder is emptied before each test and removed after it, so the files a test reads come from
// its own run.
struct BatchResult {
    int exitCode = -1;
    std::string out, errors;
};

// A file that cannot be opened gives an empty string, so an export that was never written shows up
// in the caller's next check and not here.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BatchSolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process ID and test name together keep test processes that run side by side out of each
        // other's files. The ID can be reused, hence the removal of leftovers next.
        dir_ = fs::temp_directory_path() / ("dravex-batch-solver-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BatchResult run(const std::string& arguments) {
        const fs::path out = dir_ / "stdout.txt", errors = dir_ / "stderr.txt";
        const std::string d = dir_.string();
        // The cd lets "loop.dvx" in the arguments and "x.dat" in a diagram resolve inside the
        // scratch folder. HOME and the XDG folders point there too, which keeps the user's own
        // settings out of the result. Input from /dev/null means that a read from stdin gets end
        // of file instead of waiting for a person.
        const std::string command = "cd '" + d + "' && HOME='" + d + "' XDG_CONFIG_HOME='" + d + "' XDG_DATA_HOME='" +
                                    d + "' XDG_STATE_HOME='" + d + "' '" DRAVEX_BINARY_DIR "/bin/dravex' " +
                                    arguments + " >'" + out.string() + "' 2>'" + errors.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        BatchResult r;
        // The code stays -1 when the shell could not be started or was ended by a signal, which
        // matches none of the expected codes.
        if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        r.out = readAll(out);
        r.errors = readAll(errors);
        return r;
    }
    void copyExample(const char* name) {
        // copy_file throws if the target exists, so an example can be copied only once per test.
        fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "examples" / name, dir_ / name);
    }
    // "name=value" lines.
    static std::map<std::string, double> values(const std::string& out) {
        std::map<std::string, double> v;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            const auto eq = line.find('=');
            // "K=2" becomes v["K"] = 2. Lines without "=" are skipped, a repeated name keeps its
            // last value, and text after "=" that does not start with a number makes stod throw
            // and the test fail.
            if (eq != std::string::npos) v[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
        }
        return v;
    }
    fs::path dir_;
};

// cos reading its own output: x = cos x, with the solver's settings
// (method 0: the ordering asks the algebraic-loop question).
std::string cosLoopDiagram(int method, int iterations, double tolerance) {
    std::ostringstream d;
    d << "PV=1.500\nPS=0\nPE=0.1\nPP=0.1\nPI=170\n";
    // The solver settings go in as method, iteration limit and tolerance, in this order.
    d << "PC=" << method << "," << iterations << "," << tolerance << ",1,1e-07\n";
    d << "N.1=\"cos\"*2x4\nN.2=\"export\"*14x4#1,0\nn=\"x.dat\"\nI.1.i1=1.o1\nI.2.i1=1.o1\n";
    return d.str();
}

TEST_F(BatchSolverTest, TheAlgebraicLoopQuestionIsAnsweredYesAndTheLoopConverges) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // run() starts the program.
    std::ofstream(dir_ / "loop.dvx") << cosLoopDiagram(0, 60, 1e-9);
    const BatchResult r = run("-re loop.dvx");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("Algebraic loop on cos-1 detected, iterate for convergence? [answered: Yes, the batch default]"),
              std::string::npos)
        << r.errors;
    // The rows hold the iterated value, not cos(0) = 1 of a single
    // evaluation.
    const std::string data = readAll(dir_ / "x.dat");
    std::istringstream rows(data);
    std::string header, row;
    std::getline(rows, header);
    ASSERT_TRUE(std::getline(rows, row)) << data;
    // Near the root each pass of x = cos x shrinks the error by about sin(0.739) = 0.67. Sixty
    // passes are therefore ample for 1e-9, and a stop on a small change can still leave an error a
    // few times that size, which 1e-8 allows for.
    EXPECT_NEAR(std::stod(row), 0.7390851332151607, 1e-8) << data;
}

TEST_F(BatchSolverTest, TheConstraintQuestionIsAnsweredYesAndTheConstraintSolved) {
    // unknown x from 1, constraint cos(x) - x; method 0 in the file.
    std::ofstream(dir_ / "constraint.dvx")
        << "PV=1.500\nPS=0\nPE=0\nPP=0.1\nPI=170\nPC=0,20,1e-12,1,1e-07\n"
           "N.1=\"const\"(1)*2x4\nN.2=\"unknown\"(0)*10x4\nN.3=\"cos\"*18x4\nN.4=\"summingJunction\"*26x4\n"
           "N.5=\"constraint\"(0)*34x4\nN.6=\"export\"*34x10#1,0\nn=\"x.dat\"\n"
           "I.2.i1=1.o1\nI.3.i1=2.o1\nI.4.i1=3.o1\nf4.2.i=-\nI.4.i2=2.o1\nI.5.i1=4.o1\nI.6.i1=2.o1\n";
    const BatchResult r = run("-re constraint.dvx");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("Constraint block detected. Solve using Newton-Raphson? [answered: Yes, the batch default]"),
              std::string::npos)
        << r.errors;
    std::istringstream rows(readAll(dir_ / "x.dat"));
    std::string header, row;
    std::getline(rows, header);
    ASSERT_TRUE(std::getline(rows, row));
    EXPECT_NEAR(std::stod(row), 0.7390851332151607, 1e-10);
}

TEST_F(BatchSolverTest, AStepThatDoesNotConvergeSetsTheExitCode) {
    // Two iterations cannot bring x = cos x to within 1e-12, so this step has to fail.
    std::ofstream(dir_ / "loop.dvx") << cosLoopDiagram(1, 2, 1e-12);
    const BatchResult r = run("-re loop.dvx");
    EXPECT_EQ(r.exitCode, kExitNoConvergence) << r.errors;
    EXPECT_NE(r.errors.find("no convergence in 2 iterations"), std::string::npos) << r.errors;
}

TEST_F(BatchSolverTest, OptimizePrintsTheFitAndLeavesItsRunInTheExportFile) {
    copyExample("lag_fit.dvx");
    copyExample("lag_step.dat");
    const BatchResult r = run("-re --optimize lag_fit.dvx");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    const auto v = values(r.out);
    ASSERT_EQ(v.size(), 3u) << r.out;
    ASSERT_TRUE(v.count("K") && v.count("T") && v.count("cost")) << r.out;
    // Dividing by the expected value makes the tolerance relative: K = 2.001 gives 1.0005 and
    // passes.
    EXPECT_NEAR(v.at("K") / 2.0, 1.0, 1e-3) << r.out;
    EXPECT_NEAR(v.at("T") / 0.5, 1.0, 1e-3) << r.out;
    EXPECT_LT(v.at("cost"), 1e-6);
    EXPECT_EQ(r.out.rfind("K=", 0), 0u) << "parameter unknowns in list order, then the cost";

    // The export holds the run at the printed values: its last row is the
    // lag's response at t = 2 (the model's, close to K (1 - exp(-2 / T))).
    const std::string data = readAll(dir_ / "lag_fit.dat");
    // Searching from the second last character skips the newline that ends the file and finds the
    // one before the last row. For an empty export the position wraps round, the search finds
    // nothing and the assertion below stops the test.
    const auto last = data.find_last_of('\n', data.size() - 2);
    ASSERT_NE(last, std::string::npos) << data;
    std::istringstream row(data.substr(last + 1));
    double model = 0.0, measured = 0.0;
    row >> model >> measured;
    EXPECT_NEAR(model, v.at("K") * (1.0 - std::exp(-2.0 / v.at("T"))), 1e-6) << data.substr(last + 1);
    // The second column is the measured response with K = 2 and T = 0.5, at t = 2: 2 (1 - exp(-2 /
    // 0.5)) = 1.96337. It does not depend on the fit, hence the much tighter tolerance.
    EXPECT_NEAR(measured, 2.0 * (1.0 - std::exp(-4.0)), 1e-12);
}

TEST_F(BatchSolverTest, AMinimizerStoppedByItsIterationLimitGivesTheBlockErrorCode) {
    copyExample("lag_step.dat");
    std::string diagram = readAll(fs::path(DRAVEX_SOURCE_DIR) / "examples" / "lag_fit.dvx");
    const std::string settings = "Po=1e-09,100,664";
    const auto at = diagram.find(settings);
    // If the example's settings line is ever edited, the test stops here instead of passing npos
    // to replace, which would throw.
    ASSERT_NE(at, std::string::npos);
    diagram.replace(at, settings.size(), "Po=1e-09,0,664");
    std::ofstream(dir_ / "limited.dvx", std::ios::binary) << diagram;
    const BatchResult r = run("-re --optimize limited.dvx");
    EXPECT_EQ(r.exitCode, 4) << r.errors;
    EXPECT_NE(r.errors.find("Powell optimization exceeded max iterations."), std::string::npos) << r.errors;
    EXPECT_EQ(values(r.out).size(), 3u) << "the values reached are still printed";
}

TEST_F(BatchSolverTest, OptimizeWithoutParametersCannotRun) {
    // This diagram has a loop but no parameter unknown and no cost, so the optimizer has nothing
    // to work on.
    std::ofstream(dir_ / "plain.dvx") << cosLoopDiagram(1, 10, 1e-6);
    const BatchResult r = run("-re --optimize plain.dvx");
    EXPECT_EQ(r.exitCode, 2) << r.errors;
    EXPECT_NE(r.errors.find("Need at least 1 globalUnknown and a globalConstraint block"), std::string::npos)
        << r.errors;
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace dvx::test
