// End to end: generate C for a diagram with dravex-codegen, compile it with
// the run-time library and the system's cc, run it, and compare its export
// file with the one `dravex -re` writes for the same diagram, under Euler
// and Runge-Kutta 2: every value equal to 1e-12 relative (absolute below 1).
//
// The diagrams: the examples made of blocks with a C form (those that only
// plot get an export block recording what the plot shows), two diagrams
// covering the expression rows and one with a two-input two-output
// state-space block (tests/data/codegen). lag_fit holds parameter unknowns
// and a cost block, which a single run (and the generated program) pass by.
// operand_rows nests operators whose inlined operands must be bracketed,
// writes numbers that must read back exactly, skips unconnected product
// inputs and stops on a stop block; block_error_rows divides by zero and
// takes roots and logarithms of negative values (both programs hold the last
// good output, report the block and exit 4); map2d_rows reads a
// two-dimensional map inside and beyond its breakpoints (generated as a
// one-dimensional lookup before).
#include <gtest/gtest.h>

#include "codegen/program_test_support.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace codegen_test;

struct Diagram {
    const char* folder;   // below the source tree
    const char* file;
    std::vector<const char*> companions;
    int exitCode = 0;     // of both programs: 4 when a block reports an error
};

class EndToEnd : public ::testing::TestWithParam<Diagram> {};

TEST_P(EndToEnd, GeneratedProgramMatchesTheBatchRun) {
    if (!haveCompiler()) GTEST_SKIP() << "no cc";
    const Diagram& d = GetParam();
    const fs::path source = fs::path(DRAVEX_SOURCE_DIR) / d.folder;
    const std::string original = withProbe(readAll(source / d.file));
    const std::string output = exportName(original);
    ASSERT_FALSE(output.empty());
    for (int method : {170, 172}) {
        SCOPED_TRACE(std::string(d.file) + " method " + std::to_string(method));
        const fs::path dir = fs::temp_directory_path() /
                             ("dravex_codegen_" + std::to_string(::getpid()) + "_" + std::to_string(method) + "_" + d.file);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* c : d.companions) fs::copy_file(source / c, dir / c);
        writeAll(dir / d.file, withMethod(original, method));
        ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' '" + std::string(d.file) +
                                 "' model.c --runtime"), 0)
            << readAll(dir / "log.txt");
        ASSERT_EQ(runIn(dir, "cc -std=gnu17 model.c cgen.c -lm -o model"), 0) << readAll(dir / "log.txt");
        ASSERT_EQ(runIn(dir, "./model"), d.exitCode) << readAll(dir / "log.txt");
        fs::rename(dir / output, dir / "generated.dat");
        ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex' -re '" + std::string(d.file) + "'"), d.exitCode)
            << readAll(dir / "log.txt");
        const auto want = rows(dir / output);
        const auto got = rows(dir / "generated.dat");
        ASSERT_GT(want.size(), 10u);
        ASSERT_EQ(got.size(), want.size());
        double worst = 0.0;
        for (std::size_t r = 0; r < want.size(); ++r) {
            ASSERT_EQ(got[r].size(), want[r].size()) << "row " << r;
            for (std::size_t c = 0; c < want[r].size(); ++c) {
                const double e = got[r][c] == want[r][c]
                                     ? 0.0
                                     : std::fabs(got[r][c] - want[r][c]) / std::max(1.0, std::fabs(want[r][c]));
                worst = std::max(worst, e);
                EXPECT_LE(e, 1e-12) << "row " << r << " column " << c << ": " << got[r][c] << " vs " << want[r][c];
            }
        }
        char worstText[32];
        std::snprintf(worstText, sizeof worstText, "%.3g", worst);
        RecordProperty("worst_" + std::to_string(method), worstText);
        fs::remove_all(dir);
    }
}

// A relative output name is taken from the folder the tool runs in (the
// diagram's folder was used), and a name the generated C defines already
// (main.c gave a step function main() that did not compile) is renamed with
// a message.
TEST(CodeGenOutput, NamedFromTheCurrentFolderAndRenamedOnAClash) {
    if (!haveCompiler()) GTEST_SKIP() << "no cc";
    const fs::path dir = fs::temp_directory_path() / ("dravex_codegen_names_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "diagrams");
    fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "tests/data/codegen/operand_rows.dvx", dir / "diagrams/d.dvx");
    for (const char* name : {"main.c", "sin.c", "export.c"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' diagrams/d.dvx " + std::string(name) +
                                 " --runtime"), 0)
            << readAll(dir / "log.txt");
        EXPECT_TRUE(fs::exists(dir / name));
        EXPECT_FALSE(fs::exists(dir / "diagrams" / name));
        const std::string stem = fs::path(name).stem().string();
        EXPECT_NE(readAll(dir / name).find("\nvoid " + stem + "_step()\n"), std::string::npos);
        EXPECT_NE(readAll(dir / "log.txt").find("The step function is named " + stem + "_step"), std::string::npos);
        EXPECT_EQ(runIn(dir, "cc -std=gnu17 " + std::string(name) + " cgen.c -lm -o model && ./model"), 0)
            << readAll(dir / "log.txt");
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, EndToEnd,
    ::testing::Values(Diagram{"examples", "oscillator.dvx", {}},
                      Diagram{"examples", "filter_measured.dvx", {"measured_signal.dat"}},
                      Diagram{"examples", "tank.dvx", {}},
                      Diagram{"examples", "compound_model.dvx", {}},
                      Diagram{"examples", "lag_fit.dvx", {"lag_step.dat"}},
                      Diagram{"tests/data/codegen", "expression_rows.dvx", {}},
                      Diagram{"tests/data/codegen", "state_and_file_rows.dvx", {"plant.m"}},
                      Diagram{"tests/data/codegen", "mimo_rows.dvx", {"mimo.mat"}},
                      Diagram{"tests/data/codegen", "operand_rows.dvx", {}},
                      Diagram{"tests/data/codegen", "block_error_rows.dvx", {}, 4},
                      Diagram{"tests/data/codegen", "map2d_rows.dvx", {"map2d.dat"}}),
    [](const ::testing::TestParamInfo<Diagram>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
