// Cloning a big compound and clearing the diagram must stay linear in the
// number of blocks: for compounds of 2,500, 5,000 and 10,000 wired blocks
// this prints the time per block of Copy (clone into the clipboard), Paste
// (clone into the diagram, registered and wired) and clearing the diagram.
#include <chrono>
#include <cstdio>

#include "app/core_startup.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/clipboard.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/selection.h"
#include "model/util/view.h"
#include "model/wart_lookup.h"

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsPerBlock(Clock::time_point from, Clock::time_point to, int blocks) {
    return std::chrono::duration<double, std::nano>(to - from).count() / blocks;
}

dvx::Node* buildCompound(int blocks) {
    const dvx::BlockType* gain = dvx::findBlockType("gain");
    dvx::Node* previous = nullptr;
    dvx::deselectAll();
    for (int i = 0; i < blocks; ++i) {
        dvx::Node* b = dvx::createBlockOfType(gain, (i % 100) * 40, (i / 100) * 30);
        if (previous) dvx::connectWarts(dvx::outputWart(previous, 1), dvx::inputWart(b, 1));
        dvx::selectBlock(b);
        previous = b;
    }
    return dvx::createCompoundFromSelection();
}

}  // namespace

// Every new compound is accepted without a name.
class AcceptingView : public dvx::HeadlessView {
    bool askCompoundName(dvx::Node*) override { return true; }
};

int main() {
    dvx::installCore();
    AcceptingView accepting;
    dvx::setView(&accepting);
    std::printf("%8s %14s %14s %14s\n", "blocks", "copy ns/blk", "paste ns/blk", "clear ns/blk");
    double first[3] = {0, 0, 0};
    for (int blocks : {2500, 5000, 10000}) {
        dvx::resetModelForTests();
        dvx::resetEditStateForTests();
        dvx::Node* compound = buildCompound(blocks);
        if (!compound) return 1;

        dvx::deselectAll();
        dvx::selectBlock(compound);
        const auto t0 = Clock::now();
        dvx::copySelection();
        const auto t1 = Clock::now();
        dvx::pasteAt(0, 5000);
        const auto t2 = Clock::now();
        const int total = dvx::blockCount();
        dvx::clearDiagram();
        const auto t3 = Clock::now();

        const double figures[3] = {nanosecondsPerBlock(t0, t1, blocks + 1),
                                   nanosecondsPerBlock(t1, t2, blocks + 1),
                                   nanosecondsPerBlock(t2, t3, total)};
        if (blocks == 2500)
            for (int i = 0; i < 3; ++i) first[i] = figures[i];
        std::printf("%8d %14.1f %14.1f %14.1f   (ratio to 2,500: %.2f %.2f %.2f)\n", blocks,
                    figures[0], figures[1], figures[2], figures[0] / first[0], figures[1] / first[1],
                    figures[2] / first[2]);
    }
    dvx::resetEditStateForTests();
    dvx::shutdownModel();
    return 0;
}
