// The coverage table: small diagrams that together hold every block type
// the generator has a C form for. Each diagram's generated program (Euler
// and Runge-Kutta 2) and its embedded model (Euler, Runge-Kutta 2 and 4)
// give at every recorded step what `dravex -re` exports, to 1e-12 relative
// (absolute below 1). The table is checked against the catalogue: a type
// with a form (programForm, embeddedForm) that no diagram of the table
// holds fails the test, so a new form cannot come without a diagram.
//
// Embedded models refused delays, sample-and-hold, crossing detectors,
// linear systems, reset integrators, imports and maps before; the
// generated program and the embedded model both failed to compile for a
// date block (a call to a function neither had), and an embedded model
// whose memory-keeping blocks only displays read did not build warning-free
// (dangling_rows: helpers never called, a variable set and never read).
#include <gtest/gtest.h>

#include "codegen/embedded_forms.h"
#include "codegen/program_test_support.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"

#include <unistd.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace codegen_test;
using namespace dvx;

struct Row {
    const char* folder;   // below the source tree
    const char* file;
    std::vector<const char*> companions;
    bool program;         // the generated program is compared
    bool embedded;        // the embedded model is compared
    int exitCode = 0;     // of the batch run and the program: 4 after a block error
};

// The program's reset integrators (reset_rows, reset_plain_rows,
// reset_chain_rows) were moved by the step after their reset, and its clamp
// read a limit fed straight by a state (limit_state_rows) as the last
// evaluation left it.
const std::vector<Row>& table() {
    static const std::vector<Row> rows = {
        {"examples", "oscillator.dvx", {}, true, true},
        {"examples", "filter_measured.dvx", {"measured_signal.dat"}, true, true},
        {"examples", "tank.dvx", {}, true, true},
        {"examples", "compound_model.dvx", {}, true, true},
        {"examples", "lag_fit.dvx", {"lag_step.dat"}, true, true},
        {"tests/data/codegen", "expression_rows.dvx", {}, true, true},
        {"tests/data/codegen", "state_and_file_rows.dvx", {"plant.m"}, true, true},
        {"tests/data/codegen", "mimo_rows.dvx", {"mimo.mat"}, true, true},
        {"tests/data/codegen", "operand_rows.dvx", {}, true, true},
        {"tests/data/codegen", "block_error_rows.dvx", {}, true, true, 4},
        {"tests/data/codegen", "map2d_rows.dvx", {"map2d.dat"}, true, true},
        {"tests/data/codegen", "coverage_rows.dvx", {"map1d.dat", "import_time.dat"}, true, true},
        {"tests/data/codegen", "dangling_rows.dvx", {"import_time.dat", "map1d.dat"}, true, true},
        {"tests/data/codegen", "realtime_rows.dvx", {}, true, false},
        {"tests/data/codegen", "reset_rows.dvx", {}, true, true},
        {"tests/data/codegen", "reset_plain_rows.dvx", {}, true, true},
        {"tests/data/codegen", "reset_chain_rows.dvx", {}, true, true},
        {"tests/data/codegen", "limit_state_rows.dvx", {}, true, true},
    };
    return rows;
}

// The block types a diagram file holds ("Compound" for compound blocks).
std::set<std::string> typesIn(const std::string& text) {
    std::set<std::string> types;
    const std::regex block("(^|\n)N\\.[0-9]+=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it)
        types.insert((*it)[2]);
    return types;
}

TEST(CoverageTable, HoldsEveryTypeWithACForm) {
    std::set<std::string> programTypes, embeddedTypes;
    for (const Row& r : table()) {
        const std::string text = readAll(fs::path(DRAVEX_SOURCE_DIR) / r.folder / r.file);
        ASSERT_FALSE(text.empty()) << r.file;
        for (const std::string& t : typesIn(text)) {
            if (r.program) programTypes.insert(t);
            if (r.embedded) embeddedTypes.insert(t);
        }
    }
    int withForm = 0, embeddable = 0;
    const BlockType* catalogue = mainCatalogue();
    for (int i = 0; i < kMainCatalogueSize; ++i) {
        const BlockType& type = catalogue[i];
        if (isControlEntry(&type) || isGroupTitle(&type) || !isCreatableType(&type) || !type.name) continue;
        if (programForm(type)) {
            ++withForm;
            EXPECT_TRUE(programTypes.count(type.name))
                << type.name << " has a C form but no diagram of the table compares its program";
        }
        if (embeddedForm(type)) {
            ++embeddable;
            EXPECT_TRUE(embeddedTypes.count(type.name))
                << type.name << " has an embedded form but no diagram of the table compares its model";
        }
    }
    // The catalogue's about eighty types, most of them with a form.
    EXPECT_GT(withForm, 60);
    EXPECT_GT(embeddable, 60);
    EXPECT_TRUE(programTypes.count("Compound"));
    RecordProperty("types_with_program_form", withForm);
    RecordProperty("types_with_embedded_form", embeddable);
}

// The same diagram as a batch run and as a program or model, one method.
class CoverageRow : public ::testing::TestWithParam<Row> {
protected:
    fs::path prepare(const Row& r, const std::string& what, int method) {
        const fs::path dir = fs::temp_directory_path() / ("dravex_coverage_" + std::to_string(::getpid()) + "_" + what +
                                                          "_" + std::to_string(method) + "_" + r.file);
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        const fs::path source = fs::path(DRAVEX_SOURCE_DIR) / r.folder;
        for (const char* c : r.companions) fs::copy_file(source / c, dir / c);
        writeAll(dir / r.file, withMethod(withProbe(readAll(source / r.file)), method));
        return dir;
    }
    // Runs the batch run in `dir` and compares its export with `got`.
    void compare(const Row& r, const fs::path& dir, const fs::path& got) {
        const std::string output = exportName(readAll(dir / r.file));
        ASSERT_FALSE(output.empty());
        if (fs::exists(dir / output)) fs::rename(dir / output, dir / "program.dat");
        ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex' -re '" + std::string(r.file) + "'"), r.exitCode)
            << readAll(dir / "log.txt");
        const auto want = rows(dir / output);
        const auto have = rows(got);
        ASSERT_GT(want.size(), 10u);
        ASSERT_EQ(have.size(), want.size());
        EXPECT_LE(worstDifference(want, have), 1e-12);
    }
};

TEST_P(CoverageRow, ProgramAndEmbeddedModelMatchTheBatchRun) {
    if (!haveCompiler()) GTEST_SKIP() << "no cc";
    const Row& r = GetParam();
    if (r.program) {
        for (int method : {170, 172}) {
            SCOPED_TRACE(std::string(r.file) + " program, method " + std::to_string(method));
            const fs::path dir = prepare(r, "program", method);
            ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' '" + std::string(r.file) +
                                     "' model.c --runtime"), 0)
                << readAll(dir / "log.txt");
            ASSERT_EQ(runIn(dir, "cc -std=gnu17 model.c cgen.c -lm -o model"), 0) << readAll(dir / "log.txt");
            ASSERT_EQ(runIn(dir, "./model"), r.exitCode) << readAll(dir / "log.txt");
            compare(r, dir, dir / "program.dat");
            fs::remove_all(dir);
        }
    }
    if (r.embedded) {
        for (int method : {170, 172, 173}) {
            SCOPED_TRACE(std::string(r.file) + " embedded model, method " + std::to_string(method));
            const fs::path dir = prepare(r, "embedded", method);
            ASSERT_EQ(runIn(dir, "'" DRAVEX_BINARY_DIR "/bin/dravex-codegen' --embed '" + std::string(r.file) +
                                     "' out/plant"), 0)
                << readAll(dir / "log.txt");
            writeAll(dir / "out/drive.c", embeddedDriver("plant"));
            ASSERT_EQ(runIn(dir, "cc -std=c99 -Wall -Wextra -pedantic -Werror -O2 out/plant.c out/drive.c -lm -o drive"),
                      0)
                << readAll(dir / "log.txt");
            ASSERT_EQ(runIn(dir, "./drive"), 0) << readAll(dir / "log.txt");
            compare(r, dir, dir / "embedded.dat");
            fs::remove_all(dir);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CoverageRow, ::testing::ValuesIn(table()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
