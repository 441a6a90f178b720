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

// Two instances of one model with different parameters, in one program,
// stepped in turn: each gives at every step what `dravex -re --set` gives
// for its parameter. Besides the tank (its initial level), diagrams whose
// linear systems, delay lines, latches and crossing detector keep their
// memory in the model record (a shared memory would mix the two runs).
struct TwoInstances {
    const char* folder;
    const char* file;
    std::vector<const char*> companions;
    const char* param;   // as --set names it
    int named = 0;       // a block given the name `param` names (--set reaches named blocks only)
};

class EmbeddedPair : public ::testing::TestWithParam<TwoInstances> {};

TEST_P(EmbeddedPair, TwoInstancesWithDifferentParameters) {
    if (!haveCompiler()) GTEST_SKIP() << "no cc";
    const TwoInstances& d = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("dravex_embed_two_" + std::to_string(::getpid()) + "_" + d.file);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* c : d.companions) fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / d.folder / c, dir / c);
    std::string text = withProbe(readAll(fs::path(DRAVEX_SOURCE_DIR) / d.folder / d.file));
    if (d.named) {
        const std::string block = std::string(d.param).substr(0, std::string(d.param).find('.'));
        text = std::regex_replace(text, std::regex("(\nN\\." + std::to_string(d.named) + "=[^\n]*\n)"),
                                  "$1n=\"" + block + "\"\n");
    }
    writeAll(dir / d.file, text);
    const std::string output = exportName(text);
    ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed '" + std::string(d.file) + "' M"), 0)
        << readAll(dir / "log.txt");
    // The parameter doubled (plus one) in the second instance; the two
    // step in turn, each writing its own rows.
    const std::string program = std::string(R"C(#include <stdio.h>
#include <string.h>
#include "M.h"
static void row(FILE *f, const M_model *m) {
    int i;
    for (i = 0; i < M_output_count(); ++i) fprintf(f, "\t%.17g", M_output(m, i));
    fprintf(f, "\n");
}
int main(void) {
    M_model a, b;
    int i, k = -1, ra = 0, rb = 0;
    FILE *fa = fopen("a.txt", "w"), *fb = fopen("b.txt", "w"), *fp = fopen("param.txt", "w");
    for (i = 0; i < M_param_count(); ++i)
        if (strcmp(M_param_name(i), ")C") + d.param + R"C(") == 0) k = i;
    if (!fa || !fb || !fp || k < 0 || M_init(&a) || M_init(&b)) return 9;
    if (M_set_param(&b, k, 2 * M_param(&a, k) + 1) || M_restart(&b)) return 8;
    if (M_set_param(&a, M_param_count(), 1.0) != -1) return 7;
    fprintf(fp, "%.17g\n", M_param(&b, k));
    row(fa, &a);
    row(fb, &b);
    while (ra == 0 || rb == 0) {
        if (ra == 0 && (ra = M_step(&a)) >= 0) row(fa, &a);
        if (rb == 0 && (rb = M_step(&b)) >= 0) row(fb, &b);
    }
    fclose(fa);
    fclose(fb);
    fclose(fp);
    return ra < 0 || rb < 0 ? 3 : 0;
}
)C";
    writeAll(dir / "two.c", program);
    ASSERT_EQ(runIn(dir, "cc -std=c99 -Wall -Wextra -pedantic -Werror M.c two.c -lm -o two && ./two"), 0)
        << readAll(dir / "log.txt");
    const std::string doubled = readAll(dir / "param.txt").substr(0, readAll(dir / "param.txt").find('\n'));
    const auto a = rows(dir / "a.txt"), b = rows(dir / "b.txt");
    ASSERT_GT(a.size(), 10u);
    EXPECT_NE(a, b);
    const auto batch = [&](const std::string& set) {
        fs::remove(dir / output);
        EXPECT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex' -re '" + std::string(d.file) + "'" + set), 0)
            << readAll(dir / "log.txt");
        return rows(dir / output);
    };
    const auto wantA = batch(""), wantB = batch(" --set '" + std::string(d.param) + "=" + doubled + "'");
    ASSERT_EQ(a.size(), wantA.size());
    ASSERT_EQ(b.size(), wantB.size());
    EXPECT_NE(wantA, wantB);
    EXPECT_LE(worstDifference(wantA, a), 1e-12);
    EXPECT_LE(worstDifference(wantB, b), 1e-12);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Diagrams, EmbeddedPair,
                         ::testing::Values(TwoInstances{"examples", "tank.dvx", {}, "level.1"},
                                           TwoInstances{"tests/data/codegen", "state_and_file_rows.dvx", {"plant.m"},
                                                        "wave.3", 1},
                                           TwoInstances{"tests/data/codegen", "reset_rows.dvx", {}, "resetTo", 3}),
                         [](const ::testing::TestParamInfo<TwoInstances>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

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

// An import or map whose data file cannot be read at generation has no
// table to embed: it is refused, naming the block and why (the model gave
// zeros where the batch run fails).
TEST(EmbeddedModel, RefusesADataFileThatCannotBeRead) {
    const fs::path dir = fs::temp_directory_path() / ("dravex_embed_nofile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "tests/data/codegen/coverage_rows.dvx", dir / "d.dvx");
    fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "tests/data/codegen/map1d.dat", dir / "map1d.dat");
    EXPECT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed d.dvx m"), 2);
    const std::string log = readAll(dir / "log.txt");
    EXPECT_NE(log.find("import24 (its data file cannot be read)"), std::string::npos) << log;
    EXPECT_EQ(log.find("map23"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "m.c"));
    EXPECT_FALSE(fs::exists(dir / "m.h"));
    fs::remove_all(dir);
}

}  // namespace
