// The edit history on a 10,000-block diagram (a wired chain of gain blocks
// on a grid): the time of Undo and Redo of a Select All + move against the
// 100 ms a user notices, the time of one committed edit (a full text of the
// diagram) and of undoing it (the diagram read back), and the memory of 100
// mixed steps (moves of all, of part and of one block, renames, parameter
// changes, wires) against the diagram's own memory (heap in use before and
// after building it).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core_startup.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/edit_menu.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/wart_lookup.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

void buildChain(int blocks) {
    const dvx::BlockType* gain = dvx::findBlockType("gain");
    dvx::Node* previous = nullptr;
    for (int i = 0; i < blocks; ++i) {
        dvx::Node* b = dvx::createBlockOfType(gain, (i % 100) * 60, (i / 100) * 40);
        if (previous) dvx::connectWarts(dvx::outputWart(previous, 1), dvx::inputWart(b, 1));
        previous = b;
    }
}

void shift(dvx::Node* b, int dx, int dy) {
    b->rect.left = static_cast<std::int16_t>(b->rect.left + dx);
    b->rect.right = static_cast<std::int16_t>(b->rect.right + dx);
    b->rect.top = static_cast<std::int16_t>(b->rect.top + dy);
    b->rect.bottom = static_cast<std::int16_t>(b->rect.bottom + dy);
}

// Moves blocks first .. first + count - 1 by (dx, dy) as one step.
void moveBlocks(int first, int count, int dx, int dy) {
    std::vector<dvx::BlockShift> shifts;
    for (int id = first; id < first + count; ++id) {
        dvx::Node* b = dvx::blockById(id);
        shift(b, dx, dy);
        shifts.push_back({b, dx, dy});
    }
    dvx::commitMove(shifts);
}

}  // namespace

int main() {
    constexpr int kBlocks = 10000;
    dvx::installCore();
    dvx::resetModelForTests();
    dvx::resetEditStateForTests();
    const std::size_t heapBefore = heapInUse();
    buildChain(kBlocks);
    const std::size_t diagram = heapInUse() - heapBefore;
    dvx::startHistory();

    // Select All + move.
    moveBlocks(1, kBlocks, 12, 8);
    double undoMs = 0, redoMs = 0;
    constexpr int kRepeats = 10;
    for (int i = 0; i < kRepeats; ++i) {
        auto t = Clock::now();
        dvx::undoEdit();
        undoMs += millisecondsSince(t);
        t = Clock::now();
        dvx::redoEdit();
        redoMs += millisecondsSince(t);
    }
    undoMs /= kRepeats;
    redoMs /= kRepeats;

    // One edit kept as text, and its undo (the whole diagram read back).
    auto t = Clock::now();
    dvx::setBlockName(dvx::blockById(kBlocks / 2), "renamed");
    dvx::setDiagramModified(true);
    dvx::commitEdit("Rename");
    const double commitMs = millisecondsSince(t);
    t = Clock::now();
    dvx::undoEdit();
    const double textUndoMs = millisecondsSince(t);
    dvx::redoEdit();

    // 100 mixed steps, from a fresh history.
    dvx::startHistory();
    const std::size_t heapStart = heapInUse();
    for (int step = 0; step < 100; ++step) {
        switch (step % 5) {
        case 0: moveBlocks(1, kBlocks, 3, 2); break;
        case 1: moveBlocks(1 + step * 37 % kBlocks / 2, kBlocks / 3, -2, 1); break;
        case 2: {
            dvx::setBlockName(dvx::blockById(1 + step * 97 % kBlocks), ("n" + std::to_string(step)).c_str());
            dvx::setDiagramModified(true);
            dvx::commitEdit("Rename");
            break;
        }
        case 3: {
            dvx::Node* b = dvx::blockById(1 + step * 131 % kBlocks);
            b->params[0] = b->params[b->blockType->paramCount] = step * 0.5;
            dvx::setDiagramModified(true);
            dvx::commitEdit("Parameters");
            break;
        }
        default: {
            dvx::Wart* in = dvx::inputWart(dvx::blockById(2 + step * 53 % (kBlocks - 1)), 1);
            dvx::disconnectInput(in);
            dvx::commitEdit("Unwire");
            break;
        }
        }
    }
    const std::size_t heapSteps = heapInUse() - heapStart;
    const std::size_t counted = dvx::historyStepBytes() + dvx::historyTextBytes();

    std::printf("blocks %d, diagram heap %.2f MB\n", kBlocks, diagram / 1e6);
    std::printf("Select All + move: undo %.2f ms, redo %.2f ms (target 100 ms: %.3f, %.3f of it)\n", undoMs,
                redoMs, undoMs / 100.0, redoMs / 100.0);
    std::printf("one edit kept as text: commit %.2f ms, undo %.2f ms\n", commitMs, textUndoMs);
    std::printf("100 steps (%d kept): history heap %.2f MB = %.3f x the diagram (steps %.2f MB + text %.2f MB "
                "= %.3f x; target 2 x)\n",
                dvx::undoSteps(), heapSteps / 1e6, static_cast<double>(heapSteps) / diagram,
                dvx::historyStepBytes() / 1e6, dvx::historyTextBytes() / 1e6,
                static_cast<double>(counted) / diagram);
    dvx::resetEditStateForTests();
    dvx::shutdownModel();
    const bool met = undoMs <= 100 && redoMs <= 100 && counted <= 2 * diagram;
    return met ? 0 : 2;
}
