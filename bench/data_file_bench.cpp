// Exports 100,000 rows of 4 columns (collecting every output pass, then
// writing the file at the end of the run) and imports them back (reading
// and parsing the file, then playing it back at every row time). Prints
// rows per second for each phase, best of five rounds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "app/core_startup.h"
#include "blocks/data_file.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/signal_record.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 100000;
constexpr int kColumns = 4;
constexpr double kStep = 0.01;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each field holds seconds, not a rate; main divides kRows by it when printing.
struct Figures {
    double collect, write, read, playback;
};

// The exporter and importer share the name bench.dat, so the import phase depends on the file that
// dataFileEndOfRun has just written. The model is reset first, so blocks of the previous round
// don't take part.
Figures round(const std::filesystem::path& dir) {
    using namespace dvx;
    resetModelForTests();
    shellState().currentFileName = (dir / "bench.dvx").string();
    SimSettings& s = simSettings();
    s.startTime = 0;
    // The first row is at time 0, so kRows rows span one step less: 99,999 * 0.01 = 999.99.
    s.endTime = (kRows - 1) * kStep;
    s.stepSize = kStep;

    Node* exporter = createBlock(findBlockType("export"), 0, 0, kColumns, 0);
    setBlockName(exporter, "bench.dat");
    dataFileRecord(exporter)->maxDataPoints = 0;
    // The exporter's signal list receives the addresses of these elements, so they must stay in
    // place until the export is finished. The loop below changes only their values.
    std::deque<SigElem> inputs(kColumns);
    exporter->inSignals.curSize = 0;
    for (SigElem& e : inputs) {
        e.type = kSigDouble;
        _ADDLISTMEMBER(&exporter->inSignals, &e);
    }

    Figures f{};
    dataFileRunStart(exporter);
    auto start = Clock::now();
    for (int i = 0; i < kRows; ++i) {
        const double t = i * kStep;
        runState().simTime = t;
        // The flag must be up before the final output pass and is cleared after the end of the
        // run, so that the import doesn't see it.
        if (i == kRows - 1) setSystemVariable(kSysLastPass, 1.0);
        // Each column gets its own slope and offset: row 100 (t = 1) holds 1, 2.125, 3.25 and
        // 4.375.
        for (int k = 0; k < kColumns; ++k) inputs[k].v.d = t * (k + 1) + 0.125 * k;
        dataFileOutputPass(exporter);
    }
    f.collect = secondsSince(start);
    start = Clock::now();
    dataFileEndOfRun(exporter);
    f.write = secondsSince(start);
    setSystemVariable(kSysLastPass, 0.0);

    Node* importer = createBlock(findBlockType("import"), 0, 0, 0, kColumns);
    setBlockName(importer, "bench.dat");
    start = Clock::now();
    readDataFile(importer, false);
    f.read = secondsSince(start);
    if (dataFileRecord(importer)->rowCount != kRows) std::fprintf(stderr, "row count mismatch\n");

    start = Clock::now();
    // The last column is at least 0.375 in every exported row, so a sum that isn't positive means
    // playback delivered no usable data. The negated test also catches NaN.
    double sum = 0;
    for (int i = 0; i < kRows; ++i) {
        runState().simTime = i * kStep;
        importer->blockType->evaluate(importer);
        sum += signalRecord(importer)->elems[kColumns - 1].v.d;
    }
    f.playback = secondsSince(start);
    if (!(sum > 0)) std::fprintf(stderr, "no data played back\n");
    return f;
}

}  // namespace

int main() {
    dvx::installCore();
    // mkdtemp replaces the X's in place, so this must be a writable array, and the path is taken
    // from it only after the call.
    char pattern[] = "/tmp/dravex-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;
    // Start values far above a real timing, so the first round replaces them. Each phase keeps its
    // own minimum, and the four may come from different rounds.
    Figures best{1e9, 1e9, 1e9, 1e9};
    for (int r = 0; r < 5; ++r) {
        const Figures f = round(dir);
        best.collect = std::min(best.collect, f.collect);
        best.write = std::min(best.write, f.write);
        best.read = std::min(best.read, f.read);
        best.playback = std::min(best.playback, f.playback);
    }
    const auto bytes = std::filesystem::file_size(dir / "bench.dat");
    std::printf("data file bench: %d rows x %d columns, file %.1f MB\n", kRows, kColumns, bytes / 1e6);
    std::printf("  export collect   %12.0f rows/s\n", kRows / best.collect);
    std::printf("  export write     %12.0f rows/s\n", kRows / best.write);
    // Times are added, not rates: 0.01 s collecting and 0.04 s writing give 2,000,000 rows/s in
    // total.
    std::printf("  export total     %12.0f rows/s\n", kRows / (best.collect + best.write));
    std::printf("  import read      %12.0f rows/s\n", kRows / best.read);
    std::printf("  import playback  %12.0f rows/s\n", kRows / best.playback);
    dvx::shutdownModel();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
