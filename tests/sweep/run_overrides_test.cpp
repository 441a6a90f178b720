// Overrides of one batch run: they change the results exactly as an edit of
// the diagram file would, and every override that does not fit refuses the
// run before it starts, naming the override, with exit code 6.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/diagram_commands.h"
#include "app/run_overrides.h"
#include "model/catalogue/block_params.h"
#include "engine/sim_settings.h"
#include "files/diagram_writer.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/list.h"
#include "sweep_test_support.h"

namespace dvx::sweep::testing {
namespace {

namespace fs = std::filesystem;

Node* blockNamed(const std::string& path) {
    for (int i = 0; i < blockCount(); ++i) {
        Node* b = static_cast<Node*>(listElement(&globalNodes(), i));
        if (b->name && blockPath(b) == path) return b;
    }
    return nullptr;
}

TEST(RunOverrides, ChangeResultsExactlyAsAnEditedFileWould) {
    StudyFolder f;
    fs::create_directories(f.root() + "/overridden");
    fs::create_directories(f.root() + "/edited");
    auto r = f.run("'" + bin("dravex") +
                   "' -re tank_study.dvx --set Kp=5.5 --set 'inflow noise.2=0.75' --end 20 --step 0.05 --seed 9 "
                   "--output-dir overridden");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The same edit made in the model and saved by the writer.
    ASSERT_TRUE(openDiagramFile(f.diagram()));
    Node* kp = blockNamed("Kp");
    Node* noise = blockNamed("inflow noise");
    ASSERT_TRUE(kp && noise);
    kp->params[0] = kp->params[blockParamCount(kp)] = 5.5;
    noise->params[1] = noise->params[blockParamCount(noise) + 1] = 0.75;
    simSettings().endTime = 20;
    simSettings().stepSize = 0.05;
    simSettings().randomSeed = 9;
    ASSERT_TRUE(saveDiagram((f.root() + "/edited/tank_study.dvx").c_str()));
    r = f.run("cd edited && '" + bin("dravex") + "' -re tank_study.dvx");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string a = dataRows(f.root() + "/overridden/tank_level.dat");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, dataRows(f.root() + "/edited/tank_level.dat"));
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 401);  // 0..20 by 0.05
    // Nothing lands beside the diagram, and the diagram is not rewritten.
    EXPECT_FALSE(fs::exists(f.root() + "/tank_level.dat"));
    EXPECT_EQ(readText(f.diagram()), readText(std::string(DRAVEX_SOURCE_DIR) + "/examples/tank_study.dvx"));
}

TEST(RunOverrides, RefusalsNameTheOverrideAndEndWithTheirExitCode) {
    StudyFolder f;
    // A second block named "Kp" inside a copy of the diagram.
    std::string twice = readText(f.diagram());
    twice.replace(twice.find("n=\"level\""), 9, "n=\"Kp\"");
    std::ofstream(f.root() + "/twice.dvx") << twice;
    struct Case { const char* args; const char* message; };
    const Case cases[] = {
        {"tank_study.dvx --set nothere=1", "--set nothere=1: no block named \"nothere\""},
        {"tank_study.dvx --set Kp.2=1", "--set Kp.2=1: block \"Kp\" has 1 parameter, not 2"},
        // Found by fuzz_run_overrides: 4294967297 was narrowed to 1 and set
        // the block's first parameter.
        {"tank_study.dvx --set Kp.4294967297=1", "block \"Kp\" has 1 parameter, not 4294967297"},
        {"tank_study.dvx --set Kp.0=1", "block \"Kp\" has 1 parameter, not 0"},
        {"tank_study.dvx --set Kp=fast", "--set Kp=fast: \"fast\" is not a finite number"},
        {"tank_study.dvx --set Kp=inf", "\"inf\" is not a finite number"},
        {"tank_study.dvx --set Kp", "--set Kp: write it as NAME=VALUE"},
        {"tank_study.dvx --end", "--end: a value must follow"},
        {"tank_study.dvx --step 0", "--step 0: the step must be a positive number"},
        {"tank_study.dvx --start 5 --end 1", "the end time 1 is before the start time 5"},
        {"tank_study.dvx --output-dir missing", "--output-dir missing: no such folder"},
        {"twice.dvx --set Kp=2", "2 blocks are named \"Kp\""},
    };
    for (const auto& c : cases) {
        auto r = f.run("'" + bin("dravex") + "' -re " + c.args);
        EXPECT_EQ(r.exitCode, kExitOverrideRefused) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(f.root() + "/tank_level.dat")) << c.args << ": the run must not start";
    }
}

TEST(RunOverrides, CompoundPathsReachInside) {
    // The compound "first order lag" holds a gain named "inner gain".
    StudyFolder f;
    std::string text = readText(std::string(DRAVEX_SOURCE_DIR) + "/examples/compound_model.dvx");
    const std::string gainLine = "N.4=\"gain\"(2)*20x10<M>";
    ASSERT_NE(text.find(gainLine), std::string::npos);
    text.insert(text.find('\n', text.find(gainLine)) + 1, "n=\"inner gain\"\r\n");
    std::ofstream(f.root() + "/nested.dvx") << text;
    ASSERT_TRUE(openDiagramFile(f.root() + "/nested.dvx"));
    Node* inner = blockNamed("first order lag.inner gain");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(blockNamed("inner gain"), nullptr);  // not a top-level block

    RunOverrides o;
    EXPECT_TRUE(extractRunOverrides({"-re", "--set", "first order lag.inner gain=42", "x.dvx"}, o) ==
                (std::vector<std::string>{"-re", "x.dvx"}));
    EXPECT_TRUE(applyRunOverrides(o).empty());
    EXPECT_EQ(inner->params[0], 42.0);
    EXPECT_EQ(inner->params[blockParamCount(inner)], 42.0);

    RunOverrides top;
    extractRunOverrides({"--set", "inner gain=1"}, top);
    auto refused = applyRunOverrides(top);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(inner->params[0], 42.0);  // nothing changed
}

}  // namespace
}  // namespace dvx::sweep::testing
