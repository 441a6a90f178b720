// libFuzzer target: what `dravex-codegen --embed` and the C code generator
// do with any diagram text and the files it names. The bytes up to the
// first form feed ("\f") are the diagram; the rest is the text of every
// data and matrix file its blocks name by a plain file name (written into
// a scratch folder the diagram is read from). What was read is then
// written as an embedded model, as a generated program and as a compiled
// run's C text; each must end (refusing what has no form is fine) without
// a crash, a hang or reading outside the records the readers filled, and
// leave the model sound.
// Run: scripts/fuzz.sh fuzz_embedded_model fuzz/corpus/fuzz_embedded_model -- -max_len=65536 -timeout=20
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "blocks/data_file.h"
#include "blocks/linear_system.h"
#include "codegen/code_generator.h"
#include "engine/compiled_run.h"
#include "engine/execution_lists.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/sim_settings.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "files/page_settings.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/diagram_fuzz_support.h"
#include "fuzz/quiet_host.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/pool.h"
#include "model/util/recovery.h"

namespace {

namespace fs = std::filesystem;

// Diagrams beyond this many blocks are read but not generated: ordering and
// writing grow with the blocks, and the reader's own target covers them.
constexpr int kGenerateBlockLimit = 256;

fs::path& scratchFolder() {
    static fs::path folder;
    return folder;
}

// A name the companion text may be written under: one plain file name in
// the scratch folder, never a path that leaves it.
bool plainFileName(const char* name) {
    if (!name || !*name || name[0] == '.') return false;
    const std::string n = name;
    return n.size() < 64 && n.find('/') == std::string::npos;
}

void writeCompanion(const char* name, const std::string& text) {
    if (!plainFileName(name)) return;
    std::FILE* f = std::fopen((scratchFolder() / name).c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

using dvx::fuzz::clearForNextInput;
using dvx::fuzz::namesALibrary;
using dvx::fuzz::requireSoundModel;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static dvx::fuzz::QuietHost host;
    static const bool prepared = [] {
        // Every block its own allocation, as in the diagram reader's target.
        dvx::poolReset(dvx::PoolMode::system);
        dvx::setHost(&host);
        dvx::installCore();
        dvx::diagramFileHooks().bindDllBlock = nullptr;
        scratchFolder() = dvx::fuzz::scratchPath("embed");
        fs::create_directories(scratchFolder());
        // The data files are found beside the diagram, the matrix files
        // in the current folder: both are the scratch folder.
        if (::chdir(scratchFolder().c_str()) != 0) std::abort();
        dvx::shellState().currentDirectory = scratchFolder().string();
        return true;
    }();
    (void)prepared;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\f');
    const std::string diagram = bytes.substr(0, split);
    const std::string companion = split == std::string::npos ? std::string() : bytes.substr(split + 1);

    dvx::runAtRecoveryPoint([&] { dvx::loadDiagramFromText(diagram, false); });
    requireSoundModel("open");
    if (dvx::blockCount() <= kGenerateBlockLimit && !namesALibrary()) {
        for (int i = 0; i < dvx::blockCount(); ++i) {
            const dvx::Node* b = static_cast<dvx::Node*>(dvx::globalNodes().items[i]);
            if (dvx::isDataFileKind(b->kind) || dvx::linearSystemRecord(b)) writeCompanion(b->name, companion);
        }
        dvx::runAtRecoveryPoint([&] { (void)dvx::generateEmbeddedModel("fuzz"); });
        requireSoundModel("embedded model");
        dvx::runAtRecoveryPoint([&] {
            (void)dvx::generatedCode("fuzz.c");
            // The same ordering as a compiled run's C text (every block's C
            // form), without compiling it.
            std::vector<const void*> addresses;
            (void)dvx::lowerTableToC(dvx::executionLists().compiledExecution, addresses);
        });
        requireSoundModel("generated program");
    }
    dvx::runAtRecoveryPoint([&] { clearForNextInput(); });
    return 0;
}
