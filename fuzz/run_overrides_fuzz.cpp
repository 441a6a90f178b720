// libFuzzer target: command-line words of a batch run (one a line), as
// dravex-sweep passes a study's table cells in: the run overrides are taken
// out and applied to a diagram with compounds (examples/compound_model.dvx
// and examples/tank_study.dvx, read once). A refused set of overrides
// changes nothing; an accepted "PATH.K=VALUE" names a parameter the block
// has.
// Run: scripts/fuzz.sh fuzz_run_overrides fuzz/corpus/fuzz_run_overrides -- -max_len=512
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/core_startup.h"
#include "app/run_overrides.h"
#include "engine/sim_settings.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "fuzz/quiet_host.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/host.h"
#include "model/util/list.h"

namespace {

void fail(const std::string& what) {
    std::fprintf(stderr, "run overrides: %s\n", what.c_str());
    std::abort();
}

std::string& diagramText() {
    static std::string text;
    return text;
}

// Both example diagrams added into one: top-level blocks, compounds, and
// names that repeat.
void prepare() {
    static dvx::fuzz::QuietHost host;
    dvx::setHost(&host);
    dvx::installCore();
    bool first = true;
    for (const char* name : {"/examples/compound_model.dvx", "/examples/tank_study.dvx"}) {
        std::ifstream in(std::string(DRAVEX_SOURCE_DIR) + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty()) fail(std::string("cannot read ") + name);
        dvx::loadDiagramFromText(text, !first);
        first = false;
    }
    diagramText() = dvx::diagramFileText();
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The blocks whose path is `path`.
std::vector<dvx::Node*> blocksAt(const std::string& path) {
    std::vector<dvx::Node*> found;
    for (int i = 0; i < dvx::blockCount(); ++i) {
        dvx::Node* b = static_cast<dvx::Node*>(dvx::listElement(&dvx::globalNodes(), i));
        if (b->name && dvx::blockPath(b) == path) found.push_back(b);
    }
    return found;
}

// An accepted "PATH.K" where PATH names one block and no block is named
// "PATH.K": K, read as written, is one of its parameters.
void checkIndex(const dvx::ParameterOverride& o) {
    if (o.index != 0 || !blocksAt(o.path).empty()) return;
    const std::size_t dot = o.path.rfind('.');
    if (dot == std::string::npos || !allDigits(o.path.substr(dot + 1))) return;
    const auto blocks = blocksAt(o.path.substr(0, dot));
    if (blocks.size() != 1) return;
    const long double k = std::strtold(o.path.c_str() + dot + 1, nullptr);
    if (k < 1 || k > dvx::blockParamCount(blocks[0])) fail("accepted a parameter the block lacks: " + o.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        prepare();
        return true;
    }();
    (void)ready;
    std::vector<std::string> words;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string w; words.size() < 16 && std::getline(lines, w);) words.push_back(w);
    dvx::RunOverrides overrides;
    (void)dvx::extractRunOverrides(words, overrides);
    const dvx::SimSettings settings = dvx::simSettings();
    const std::vector<std::string> refusals = dvx::applyRunOverrides(overrides);
    const std::string after = dvx::diagramFileText();
    if (!refusals.empty()) {
        if (after != diagramText()) fail("a refused override changed the diagram");
        return 0;
    }
    for (const dvx::ParameterOverride& o : overrides.parameters) checkIndex(o);
    if (after != diagramText()) {
        dvx::resetModelForTests();
        dvx::loadDiagramFromText(diagramText(), false);
        dvx::simSettings() = settings;
        if (dvx::diagramFileText() != diagramText()) fail("the diagram does not read back the same");
    }
    return 0;
}
