// Embedded models: `dravex-codegen --embed` writes NAME.c and NAME.h, which
// must build warning-free as strict C99 and, driven step by step from a
// small program, give at every step what `dravex -re` exports for the same
// diagram, to 1e-12 relative, under every fixed-step method. Two instances
// of one model with different parameters run side by side in one program.
// The blocks that keep memory (unit and time delays, sample-and-hold,
// crossing detectors, transfer functions and state-space blocks, imports
// and maps with their data file embedded) were refused before; the
// diagrams holding them are compared like the others.
#include <gtest/gtest.h>

#include "codegen/program_test_support.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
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
    const char* folder;
    const char* file;
    std::vector<const char*> companions = {};   // data and matrix files beside it
};

class Embedded : public ::testing::TestWithParam<Diagram> {};

TEST_P(Embedded, StepsAsTheBatchRunExports) {
    if (!haveCompiler()) GTEST_SKIP() << "no cc";
    const Diagram& d = GetParam();
    const std::string original = withProbe(readAll(fs::path(DRAVEX_SOURCE_DIR) / d.folder / d.file));
    const std::string output = exportName(original);
    for (int method : {170, 171, 172, 173}) {
        SCOPED_TRACE(std::string(d.file) + " method " + std::to_string(method));
        const fs::path dir = fs::temp_directory_path() /
                             ("dravex_embed_" + std::to_string(::getpid()) + "_" + std::to_string(method) + "_" + d.file);
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        for (const char* c : d.companions) fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / d.folder / c, dir / c);
        writeAll(dir / d.file, withMethod(original, method));
        ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed '" + std::string(d.file) +
                                 "' out/plant"), 0)
            << readAll(dir / "log.txt");
        writeAll(dir / "out/drive.c", embeddedDriver("plant"));
        ASSERT_EQ(runIn(dir, "cc -std=c99 -Wall -Wextra -pedantic -Werror -O2 out/plant.c out/drive.c -lm -o drive"), 0)
            << readAll(dir / "log.txt");
        ASSERT_EQ(runIn(dir, "./drive"), 0) << readAll(dir / "log.txt");
        const int exitCode = runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex' -re '" + std::string(d.file) + "'");
        ASSERT_TRUE(exitCode == 0 || exitCode == 4) << readAll(dir / "log.txt");
        const auto want = rows(dir / output);
        const auto got = rows(dir / "embedded.dat");
        ASSERT_GT(want.size(), 10u);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_LE(worstDifference(want, got), 1e-12);
        fs::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Diagrams, Embedded,
                         ::testing::Values(Diagram{"examples", "oscillator.dvx"}, Diagram{"examples", "tank.dvx"},
                                           Diagram{"examples", "compound_model.dvx"},
                                           Diagram{"tests/data/codegen", "operand_rows.dvx"},
                                           Diagram{"tests/data/codegen", "block_error_rows.dvx"},
                                           Diagram{"examples", "filter_measured.dvx", {"measured_signal.dat"}},
                                           Diagram{"tests/data/codegen", "state_and_file_rows.dvx", {"plant.m"}},
                                           Diagram{"tests/data/codegen", "mimo_rows.dvx", {"mimo.mat"}},
                                           Diagram{"tests/data/codegen", "map2d_rows.dvx", {"map2d.dat"}}),
                         [](const ::testing::TestParamInfo<Diagram>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Two instances of the tank with different parameters, in one program: each
// gives what `dravex -re --set` gives for its parameter.
TEST(EmbeddedModel, TwoInstancesWithDifferentParameters) {
    if (!haveCompiler()) GTEST_SKIP() << "no cc";
    const fs::path dir = fs::temp_directory_path() / ("dravex_embed_two_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeAll(dir / "tank.dvx", withProbe(readAll(fs::path(DRAVEX_SOURCE_DIR) / "examples/tank.dvx")));
    ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed tank.dvx tank"), 0)
        << readAll(dir / "log.txt");
    // The tank's initial level ("level.1", the integrator's first
    // parameter), doubled in the second instance; both run ten steps.
    const std::string program = R"(#include <stdio.h>
#include <string.h>
#include "tank.h"
int main(void) {
    tank_model a, b;
    int i, k = -1, ra = 0, rb = 0;
    FILE *f = fopen("two.txt", "w");
    for (i = 0; i < tank_param_count(); ++i)
        if (strcmp(tank_param_name(i), "level.1") == 0) k = i;
    if (!f || k < 0 || tank_init(&a) || tank_init(&b)) return 9;
    fprintf(f, "%s %.17g\n", tank_param_name(k), tank_param(&a, k));
    if (tank_set_param(&b, k, 2 * tank_param(&a, k) + 1) || tank_restart(&b)) return 8;
    if (tank_set_param(&a, tank_param_count(), 1.0) != -1) return 7;
    for (i = 0; i < 10 && ra == 0 && rb == 0; ++i) {
        ra = tank_step(&a);
        rb = tank_step(&b);
    }
    for (i = 0; i < tank_output_count(); ++i) fprintf(f, "\t%.17g", tank_output(&a, i));
    fprintf(f, "\n");
    for (i = 0; i < tank_output_count(); ++i) fprintf(f, "\t%.17g", tank_output(&b, i));
    fprintf(f, "\n");
    fclose(f);
    return 0;
}
)";
    writeAll(dir / "two.c", program);
    ASSERT_EQ(runIn(dir, "cc -std=c99 -Wall -Wextra -pedantic -Werror tank.c two.c -lm -o two && ./two"), 0)
        << readAll(dir / "log.txt");
    std::istringstream in(readAll(dir / "two.txt"));
    std::string name;
    double value = 0;
    in >> name >> value;
    ASSERT_FALSE(name.empty());
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto last = rowsOf(rest);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_NE(last[0], last[1]);
    const auto batchLast = [&](const std::string& set) {
        fs::remove(dir / "probe.dat");
        EXPECT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex' -re tank.dvx" + set), 0) << readAll(dir / "log.txt");
        return rows(dir / "probe.dat").at(10);
    };
    char doubled[64];
    std::snprintf(doubled, sizeof doubled, "%.17g", 2 * value + 1);
    const std::vector<std::vector<double>> a{batchLast("")}, b{batchLast(" --set '" + name + "=" + doubled + "'")};
    EXPECT_LE(worstDifference(a, {last[0]}), 1e-12);
    EXPECT_LE(worstDifference(b, {last[1]}), 1e-12);
    fs::remove_all(dir);
}

// Blocks with no embedded form (the random generators) are refused, each
// named once, and nothing is written; a model name that is not a C
// identifier is a wrong command line.
TEST(EmbeddedModel, RefusesBlocksWithoutAFormAndBadNames) {
    const fs::path dir = fs::temp_directory_path() / ("dravex_embed_refused_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "tests/data/codegen/refused_rows.dvx", dir / "d.dvx");
    EXPECT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed d.dvx m"), 2);
    const std::string log = readAll(dir / "log.txt");
    EXPECT_NE(log.find("These blocks have no form in an embedded model: "), std::string::npos) << log;
    EXPECT_NE(log.find("gaussian"), std::string::npos) << log;
    const std::size_t first = log.find("noise");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("noise", first + 1), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "m.c"));
    EXPECT_FALSE(fs::exists(dir / "m.h"));
    EXPECT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed d.dvx 2bad"), 64);
    fs::remove_all(dir);
}

}  // namespace
