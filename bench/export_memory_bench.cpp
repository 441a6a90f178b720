// Peak memory of a run that exports every step: the Lorenz system's three
// states exported (no periodic flush) over 10^5 and 10^7 steps, each run in
// a child process of its own so that each peak is its own, against a child
// that starts the same diagram without running it. The export writes its
// rows out as they come, so the two peaks should lie within 10 MB of each
// other however long the run. Prints the peaks, their difference and the
// file each run wrote.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core_startup.h"
#include "bench_diagrams.h"
#include "blocks/data_file.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/model_state.h"
#include "model/shell_state.h"

namespace {

constexpr double kStep = 0.001;
constexpr double kMegabyte = 1024.0 * 1024.0;

// Builds the diagram and, when steps > 0, runs it for that many steps.
void runExport(const std::filesystem::path& dir, long steps) {
    using namespace dvx;
    installCore();
    shellState().currentFileName = (dir / "bench.dvx").string();
    shellState().startupFlags |= kNoEndMessage;
    const bench::LorenzStates l = bench::buildLorenzSystem();
    Node* exporter = bench::make("export", 3);
    setBlockName(exporter, "lorenz.dat");
    dataFileRecord(exporter)->maxDataPoints = 0;   // a row at every step
    bench::wire(l.x, exporter, 1);
    bench::wire(l.y, exporter, 2);
    bench::wire(l.z, exporter, 3);
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.stepSize = kStep;
    s.endTime = (steps - 1) * kStep;
    if (steps > 0) goCommand();
}

struct ChildRun {
    double peakMegabytes;
    std::uintmax_t fileBytes;
};

ChildRun inChild(const std::filesystem::path& dir, long steps) {
    std::filesystem::remove(dir / "lorenz.dat");
    const pid_t pid = ::fork();
    if (pid == 0) {
        runExport(dir, steps);
        std::_Exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the run of %ld steps failed\n", steps);
        std::exit(1);
    }
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(dir / "lorenz.dat", ec);
    return {usage.ru_maxrss * 1024.0 / kMegabyte, ec ? 0 : bytes};
}

}  // namespace

int main() {
    char pattern[] = "/tmp/dravex-export-memory-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;
    const ChildRun idle = inChild(dir, 0);
    const ChildRun shortRun = inChild(dir, 100000);
    const ChildRun longRun = inChild(dir, 10000000);
    std::printf("export memory bench: Lorenz states, 3 columns, a row every step\n");
    std::printf("  diagram, no run     peak RSS %8.1f MB\n", idle.peakMegabytes);
    std::printf("  10^5 steps          peak RSS %8.1f MB   file %8.1f MB\n", shortRun.peakMegabytes,
                shortRun.fileBytes / kMegabyte);
    std::printf("  10^7 steps          peak RSS %8.1f MB   file %8.1f MB\n", longRun.peakMegabytes,
                longRun.fileBytes / kMegabyte);
    const double growth = longRun.peakMegabytes - shortRun.peakMegabytes;
    std::printf("  10^7 - 10^5         %+8.1f MB (%s 10 MB); ratio of peaks %.3f\n", growth,
                growth <= 10.0 ? "within" : "beyond", longRun.peakMegabytes / shortRun.peakMegabytes);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return growth <= 10.0 ? 0 : 2;
}
