// Compiled runs write the types' C forms (the forms the code generator
// writes, from the types' behaviour records) as statements instead of
// calling the blocks back: every type whose form computes its routine is a
// statement in the lowered table, the failure paths (a zero divisor, a
// domain, a watched library call) call the routine back only when they are
// taken, and a form that would compute something else for a block (a merge
// choosing by a double) leaves that block called back. Before, every one of
// these types but the sum, the product, the gain and abs was called back.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/compiled_run.h"
#include "engine/engine_fixture.h"
#include "engine/read_input.h"
#include "files/diagram_reader.h"
#include "model/names.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// Holds every type below at least once (and is run compiled against
// interpreted under every method by the batch test).
const fs::path kEveryForm = fs::path(DRAVEX_SOURCE_DIR) / "tests" / "data" / "compiled" / "c_forms.dvx";

// The types whose blocks a compiled run writes as statements. (const sets
// its output at the run's start and has no table entry.)
const std::set<std::string> kStatementTypes = {
    "sinusoid", "ramp", "slider", "step", "parabola", "-X", "1/X", "/", "abs", "gain", "*",
    "summingJunction", "sin", "cos", "sqrt", "ln", "log10", "limit", "asin", "acos", "atan2", "exp",
    "cosh", "sinh", "tanh", "tan", "int", "min", "max", ">", "<", ">=", "<=", "==", "!=", "not",
    "and", "or", "xor", "merge", "sign", "deadband", "relay", "quantize"};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CompiledCForm : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        int loaded = 0;
        ASSERT_EQ(runAtRecoveryPoint([&] { loaded = loadDiagramFromText(readAll(kEveryForm), false); }), 0);
        ASSERT_EQ(loaded, 1);
        ASSERT_EQ(orderAtRecoveryPoint(false), 0);
        std::vector<const void*> addresses;
        text_ = lowerTableToC(lists().compiledExecution, addresses);
    }
    // Entry `i` is called back in its place (not only on a failure path).
    bool calledBack(std::size_t i) const {
        return text_.find("\n    call(t, " + std::to_string(i) + ");\n") != std::string::npos;
    }
    static std::string typeOf(const Node* b) { return b->blockType && b->blockType->name ? b->blockType->name : ""; }
    std::string text_;
};

TEST_F(CompiledCForm, EveryTypeWithAFormThatComputesItsRoutineIsAStatement) {
    std::set<std::string> seen;
    int merges = 0;
    const auto& entries = lists().compiledExecution.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Node* b = entries[i].block;
        const std::string type = typeOf(b);
        if (!kStatementTypes.count(type)) continue;
        seen.insert(type);
        if (type == "merge") {
            // C's choice on a double (0.5 is true) is not the routine's
            // choice on its logic value (0): only an integer choice is C's.
            const SigElem* choice = inputSignal(b, 1);
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(calledBack(i), choice->type != kSigInteger) << "merge entry " << i << "\n" << text_;
            ++merges;
            continue;
        }
        EXPECT_FALSE(calledBack(i)) << type << " (entry " << i << ")\n" << text_;
    }
    EXPECT_EQ(merges, 2);
    EXPECT_EQ(seen, kStatementTypes);
}

// The checked and watched forms call their entry back only on the failure
// path, where the routine reports with its own message at the same step.
// (The sinusoid producer is lowered by its step-table form, which calls
// back on a result that is not finite in the same way.)
TEST_F(CompiledCForm, FailurePathsCallTheRoutineBackWhereTheyAreTaken) {
    const std::map<std::string, std::string> failurePaths = {
        {"1/X", "cgenDivide(1., "}, {"/", "cgenDivide("}, {"sqrt", "cgenSqrt("}, {"ln", "cgenLn("},
        {"exp", "W(exp("},          {"parabola", "(W(("},  {"quantize", "W(quantize("}};
    const auto& entries = lists().compiledExecution.entries;
    int checked = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto path = failurePaths.find(typeOf(entries[i].block));
        if (path == failurePaths.end()) continue;
        const std::string callBack = "if (bad) call(t, " + std::to_string(i) + ");";
        const std::size_t at = text_.find(callBack);
        ASSERT_NE(at, std::string::npos) << path->first << "\n" << text_;
        const std::size_t line = text_.rfind('\n', at);
        EXPECT_NE(text_.substr(line, at - line).find(path->second), std::string::npos) << path->first << "\n" << text_;
        ++checked;
    }
    EXPECT_GE(checked, static_cast<int>(failurePaths.size()));
}

// The compiled table computes the interpreted run's outputs, block errors
// and math errors included (the batch test compares the files and the
// messages under every method; this pins a few values in process).
TEST_F(CompiledCForm, TheCompiledRunGivesTheInterpretedOutputsAndMessages) {
    char folder[] = "/tmp/dravex_compiled_c_form_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("XDG_CACHE_HOME", folder, 1);
    const fs::path work = folder;
    const fs::path old = fs::current_path();
    fs::current_path(work);  // the exports write beside the run
    // A first run marks the blocks that fail (a block error is shown once
    // for a block): the runs compared are the second and the third.
    goCommand();
    testHost().clear();
    goCommand();
    std::map<std::string, double> interpreted;
    const auto& entries = lists().compiledExecution.entries;
    for (const CompiledBlock& e : entries) interpreted[nameWithId(e.block)] = sigValue(&e.block->out);
    const std::vector<RecordedMessage> interpretedMessages = testHost().messages;
    testHost().clear();
    {
        const CompiledRunScope compiled(true);
        goCommand();
        EXPECT_NE(lists().compiledExecution.native.fn, nullptr);
    }
    for (const CompiledBlock& e : entries) {
        const double v = sigValue(&e.block->out);
        const double was = interpreted[nameWithId(e.block)];
        EXPECT_TRUE(v == was || (std::isnan(v) && std::isnan(was))) << nameWithId(e.block) << " " << v << " " << was;
    }
    // The same messages (the math errors of the watched calls, the run's end).
    ASSERT_EQ(testHost().messages.size(), interpretedMessages.size());
    for (std::size_t i = 0; i < interpretedMessages.size(); ++i)
        EXPECT_EQ(testHost().messages[i].text, interpretedMessages[i].text);
    EXPECT_GT(interpretedMessages.size(), 2u);
    fs::current_path(old);
    ::unsetenv("XDG_CACHE_HOME");
    fs::remove_all(work);
}

}  // namespace
}  // namespace dvx::test
