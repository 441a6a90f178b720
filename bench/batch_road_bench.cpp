// The batch road's own costs, inside the process as `dravex -re` has them:
// the core started as the batch program starts it, then opening a diagram
// (openDiagramFile, what -re does for the name on its command line) and
// one run (Go) timed over repeats. The Python module's benchmark
// (bench/python_bench.py) sets its open and run against these figures.
//
//   bench_batch_road_bench DIAGRAM [OPENS] [RUNS]
// prints "open_seconds=<median>" and "run_seconds=<median>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/diagram_commands.h"
#include "app/headless_host.h"
#include "app/message_loop.h"
#include "app/shell_main.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/host.h"
#include "model/util/recovery.h"

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Fn>
double seconds(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIAGRAM [OPENS] [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string diagram = argv[1];
    const int opens = argc > 2 ? std::atoi(argv[2]) : 200;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 20;
    dvx::HeadlessHost host;
    dvx::setHost(&host);
    dvx::CommandLineOptions options;
    options.startupFlags = dvx::kNoEndMessage | dvx::kExitAfterRun;
    dvx::startBatchCore(options);

    std::vector<double> openTimes, runTimes;
    bool ok = true;
    for (int i = 0; i < opens && ok; ++i)
        openTimes.push_back(seconds([&] { dvx::runAtRecoveryPoint([&] { ok = dvx::openDiagramFile(diagram); }); }));
    for (int i = 0; i < runs && ok; ++i)
        runTimes.push_back(seconds([] { dvx::dispatchAtRecoveryPoint(dvx::kCmdGo); }));
    if (!ok) return 1;
    std::printf("open_seconds=%.9f\nrun_seconds=%.9f\n", median(openTimes), median(runTimes));
    dvx::setDiagramModified(false);
    dvx::shutDownBatchCore();
    dvx::setHost(nullptr);
    return 0;
}
