// libFuzzer target: any bytes read as a diagram file, in open mode and (for
// diagrams of up to kAddModeBlockLimit blocks) again in add mode, must end
// (result 0 or 1) without a crash, a hang or memory beyond the input's
// size; after every load the model must satisfy checkModelInvariants();
// what was read must then order and run a few steps and save.
//
// A load is kept cheap: the diagram's blocks are cleared after each input
// (the root compound, the system variables and the lists' storage stay),
// and only the settings records a file can change are reset. The run is
// bounded whatever the file's header says: a few steps of a sane size, no
// real-time pacing, no restarts, few adaptive trials. No add-on library
// is ever loaded.
//
// Run it in a scratch folder: the data file blocks of a diagram read and
// write the files they name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/block_type.h"
#include "engine/execution_lists.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "files/diagram_font.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/page_settings.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "fuzz/diagram_fuzz_support.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/util/host.h"
#include "model/util/pool.h"
#include "model/util/recovery.h"

namespace {

// Add mode reads the same bytes a second time into the diagram just read;
// its own rules (ids offset by the blocks present) show on small diagrams
// as well as on large ones, so large ones are read once.
constexpr int kAddModeBlockLimit = 256;
constexpr int kStepsToRun = 4;

// Yes answers given to one input before the host answers as a batch run:
// a question asked again after Yes ("Cannot open ... Try again?" for a
// data file that is not there) would otherwise be asked forever.
constexpr int kYesAnswersPerInput = 16;

// Keeps nothing; answers OK and Yes to the first questions of an input so
// that the reader goes as far as it can with it, and otherwise like a batch
// run (an assertion box's Abort included: it must never be shown).
class QuietHost : public dvx::Host {
public:
    void newInput() { yesLeft_ = kYesAnswersPerInput; }
    int messageBox(const char*, unsigned style) override {
        switch (style & DVX_MB_TYPEMASK) {
        case DVX_MB_OKCANCEL:
        case DVX_MB_YESNO:
        case DVX_MB_YESNOCANCEL:
            if (yesLeft_ > 0) {
                --yesLeft_;
                return (style & DVX_MB_TYPEMASK) == DVX_MB_OKCANCEL ? DVX_IDOK : DVX_IDYES;
            }
            return dvx::batchAnswer(style);
        default: return dvx::batchAnswer(style);
        }
    }
    void statusNote(const char*) override {}
    void invalidateStatusField(int) override {}
    void invalidateBlock(dvx::Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override {}
    dvx::ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }

private:
    int yesLeft_ = kYesAnswersPerInput;
};

using dvx::fuzz::clearForNextInput;
using dvx::fuzz::namesALibrary;
using dvx::fuzz::requireSoundModel;

// The file's settings, bounded so that a run of a few steps ends soon.
void boundTheRun() {
    dvx::SimSettings& s = dvx::simSettings();
    if (!(s.stepSize > 1e-6 && s.stepSize < 1e6)) s.stepSize = 0.1;
    if (!(std::fabs(s.startTime) < 1e9)) s.startTime = 0.0;
    s.endTime = s.startTime + (kStepsToRun - 1) * s.stepSize;
    if (!(s.minStep >= s.stepSize * 1e-3)) s.minStep = s.stepSize * 1e-3;
    if (s.maxIterations > 5) s.maxIterations = 5;
    if (s.implicitMaxIterations > 5) s.implicitMaxIterations = 5;
    s.runRealTime = false;
    s.autoRestart = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietHost host;
    static const bool prepared = [] {
        // Every block its own allocation: ASan then sees overruns inside
        // what the pool would have carved from one chunk, and an input
        // whose blocks are all freed leaves libFuzzer no leak to look for
        // (pooled chunks are never returned, and each new chunk had it run
        // a leak scan over the whole pool).
        dvx::poolReset(dvx::PoolMode::system);
        dvx::setHost(&host);
        dvx::installCore();
        dvx::diagramFileHooks().bindDllBlock = nullptr;
        return true;
    }();
    (void)prepared;
    host.newInput();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    dvx::runAtRecoveryPoint([&] { dvx::loadDiagramFromText(bytes, false); });
    requireSoundModel("open");
    if (dvx::blockCount() <= kAddModeBlockLimit) {
        dvx::runAtRecoveryPoint([&] { dvx::loadDiagramFromText(bytes, true); });
        requireSoundModel("add");
    }
    if (!namesALibrary()) {
        dvx::runAtRecoveryPoint([&] {
            boundTheRun();
            dvx::goCommand();
        });
        requireSoundModel("run");
    }
    dvx::runAtRecoveryPoint([&] { (void)dvx::diagramFileText(); });
    // Cleared here rather than before the next input, so that what this
    // input allocated is freed within it and libFuzzer sees no leak to
    // chase (it would run the input again to look for one).
    dvx::runAtRecoveryPoint([&] { clearForNextInput(); });
    return 0;
}
