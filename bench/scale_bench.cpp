// How one long diagram scales: a chain of first-order lags x_k' = x_(k-1) -
// x_k (a summing junction and an integrator each), fed by a const of 1 and
// ending in a display, is written as a diagram file, then read, ordered
// and run for two RK4 steps (h = 0.01). Sizes 10^4, 10^5 and 10^6 blocks.
//
// Printed per size: the time per block of reading the file, of ordering,
// of the run (Go: ordering again, run start, two steps) and of writing the
// diagram's text again (as a save does, without the disk); the ratio of
// the whole (read + run) per block to that of the smallest size, which is
// near 1 when the cost is linear in the size; and the memory per block:
// the pool's (every block, connector, list and table the model and the run
// made) and the process's resident growth over the same span.
//
// Each size runs in a process of its own (the program runs itself with the
// block count as its argument), so that one size's figures never include
// memory another left in the pool; the smaller sizes several times, each
// time the best of them. With an argument it runs only that size, once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core_startup.h"
#include "bench/chain_diagram.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "engine/walktree/order.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/blocks.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/pool.h"

namespace {

using namespace dvx;
using Clock = std::chrono::steady_clock;

constexpr double kStep = 0.01;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Resident set of this process in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream in("/proc/self/statm");
    in >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// One size, in this process: prints one line of figures.
int runOneSize(int blocks) {
    installCore();
    initModel();
    shellState().startupFlags |= kNoEndMessage;
    const std::string path = "/tmp/dravex-scale-bench-" + std::to_string(getpid()) + ".dvx";
    {
        std::ofstream(path, std::ios::binary) << bench::chainFile(blocks, bench::ChainLayout::stacked);
    }
    const long residentBefore = residentBytes();
    const std::size_t poolBefore = poolStats().bytesObtained;

    auto t0 = Clock::now();
    const int loaded = loadDiagram(path.c_str(), false);
    const double load = secondsSince(t0);
    std::remove(path.c_str());
    if (loaded != 1 || blockCount() < blocks - 1) {
        std::fprintf(stderr, "the chain of %d blocks did not load (%d blocks)\n", blocks, blockCount());
        return 1;
    }
    t0 = Clock::now();
    order(false);
    const double ordering = secondsSince(t0);

    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = kStep;   // steps at 0 and h
    s.stepSize = kStep;
    s.method = kMethodRK4;
    t0 = Clock::now();
    goCommand();
    const double run = secondsSince(t0);

    t0 = Clock::now();
    const std::size_t written = diagramFileText().size();
    const double write = secondsSince(t0);

    const double n = blockCount();
    const double pool = static_cast<double>(poolStats().bytesObtained - poolBefore) / n;
    const double resident = static_cast<double>(residentBytes() - residentBefore) / n;
    // x1' = 1 - x1 from 0: RK4 moves it by the same factor each step.
    const double h = kStep;
    const double stepFactor = 1 - h + h * h / 2 - h * h * h / 6 + h * h * h * h / 24;
    const double expected = 1 - stepFactor * stepFactor;
    const double x1 = blockById(3)->out.v.d;
    std::printf("%d %.9f %.9f %.9f %.9f %.1f %.1f %.3g %zu\n", blockCount(), load, ordering, run, write, pool,
                resident, std::fabs(x1 - expected), written);
    shutdownModel();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return runOneSize(std::atoi(argv[1]));
    std::printf("chain of sum + integrator pairs: read, order, Go (order, start, 2 RK4 steps)\n");
    std::printf("%9s %9s %9s %9s %9s %9s %7s %10s %10s %9s\n", "blocks", "read", "order", "run", "write", "total",
                "ratio", "pool", "resident", "x1 error");
    std::printf("%9s %9s %9s %9s %9s %9s %7s %10s %10s\n", "", "ns/block", "ns/block", "ns/block", "ns/block",
                "ns/block", "", "B/block", "B/block");
    double first = 0;
    const struct {
        int blocks;
        int runs;
    } sizes[] = {{10000, 9}, {100000, 3}, {1000000, 2}};
    for (const auto& size : sizes) {
        const std::string command = "'" + std::string(argv[0]) + "' " + std::to_string(size.blocks);
        int count = 0;
        double load = 1e30, ordering = 1e30, run = 1e30, write = 1e30, pool = 0, resident = 0, error = 0;
        for (int i = 0; i < size.runs; ++i) {
            FILE* child = popen(command.c_str(), "r");
            double l = 0, o = 0, r = 0, w = 0;
            const bool read = child && std::fscanf(child, "%d %lf %lf %lf %lf %lf %lf %lf", &count, &l, &o, &r, &w,
                                                   &pool, &resident, &error) == 8;
            if (child) pclose(child);
            if (!read || count <= 0) {
                std::printf("%9d failed\n", size.blocks);
                return 1;
            }
            load = std::min(load, l), ordering = std::min(ordering, o), run = std::min(run, r);
            write = std::min(write, w);
        }
        const double perBlock = (load + run) / count * 1e9;
        if (first == 0) first = perBlock;
        std::printf("%9d %9.1f %9.1f %9.1f %9.1f %9.1f %7.2f %10.0f %10.0f %9.2g\n", count, load / count * 1e9,
                    ordering / count * 1e9, run / count * 1e9, write / count * 1e9, perBlock, perBlock / first, pool,
                    resident, error);
    }
    return 0;
}
