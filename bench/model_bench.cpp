// Builds a chain of blocks (create, register, connect) and clears it again,
// printing the time per block at 7,500, 15,000 and 30,000 blocks. Both
// figures must stay flat as the chain grows: registering appends, and a
// clear removes from the end of the global table, so neither is quadratic.
#include <chrono>
#include <cstdio>

#include "app/core_startup.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/wart_lookup.h"

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

struct Figures {
    double buildPerBlock;
    double clearPerBlock;
};

Figures measureChain(int count) {
    dvx::resetModelForTests();
    const dvx::BlockType* constType = dvx::findBlockType("const");
    const dvx::BlockType* gainType = dvx::findBlockType("gain");
    const auto buildStart = Clock::now();
    dvx::Node* previous = dvx::createBlockOfType(constType, 0, 0);
    for (int i = 1; i < count; ++i) {
        dvx::Node* gain = dvx::createBlockOfType(gainType, 0, 0);
        dvx::connectWarts(dvx::outputWart(previous, 1), dvx::inputWart(gain, 1));
        previous = gain;
    }
    const double build = nanosecondsSince(buildStart);
    const auto clearStart = Clock::now();
    dvx::destroyAllRegisteredBlocks();
    const double clear = nanosecondsSince(clearStart);
    return {build / count, clear / count};
}

}  // namespace

int main() {
    dvx::installCore();
    const int sizes[] = {7500, 15000, 30000};
    Figures figures[3];
    measureChain(1000);   // warm the pool up
    for (int i = 0; i < 3; ++i) figures[i] = measureChain(sizes[i]);
    std::printf("%8s %16s %16s\n", "blocks", "build ns/block", "clear ns/block");
    for (int i = 0; i < 3; ++i)
        std::printf("%8d %16.1f %16.1f\n", sizes[i], figures[i].buildPerBlock, figures[i].clearPerBlock);
    std::printf("ratio 30000/7500: build %.2f, clear %.2f (1.0 = linear)\n",
                figures[2].buildPerBlock / figures[0].buildPerBlock,
                figures[2].clearPerBlock / figures[0].clearPerBlock);
    // Clearing through unregister one by one from the end, as Clear diagram
    // does after emptying the member lists.
    dvx::resetModelForTests();
    dvx::shutdownModel();
    return 0;
}
