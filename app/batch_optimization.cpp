/*
 * Takes over Go so that one command runs the optimizer, replays its result, prints it and posts
 * Exit; failures go through recordExitFailure, which keeps the first code recorded.
 */
#include "app/batch_optimization.h"

#include <cstdio>
#include <string>

#include "app/batch_run.h"
#include "model/util/command_numbers.h"
#include "app/command_table.h"
#include "engine/execution_lists.h"
#include "engine/implicit_solver.h"
#include "engine/optimization_settings.h"
#include "engine/optimizer.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "model/node.h"

namespace dvx {

void batchOptimizeCommand() {
    if (runState().active) return;
    OptimizationSettings& o = optimizationSettings();
    o.enabled = true;
    const bool started = runOptimization();
    if (!started) {
        o.enabled = false;
        recordExitFailure(kExitRunFailed);
        postExitOnce();
        return;
    }
    const bool converged = !optimizationLimitReached();
    const std::vector<double> p = optimizationParameters();
    const double cost = evaluateOptimizationAt(p);
    const List& parameters = executionLists().parameterUnknowns;
    // Parameter values count from 1 and list items from 0, so unknown i pairs items[i - 1] with
    // p[i]; the size test ends the loop early when p is shorter than the list.
    for (int i = 1; i <= parameters.curSize && i < static_cast<int>(p.size()); ++i) {
        const Node* block = static_cast<const Node*>(parameters.items[i - 1]);
        const std::string name = block->name && block->name[0] ? block->name : "p" + std::to_string(i);
        std::printf("%s=%.15g\n", name.c_str(), p[static_cast<std::size_t>(i)]);
    }
    std::printf("cost=%.15g\n", cost);
    std::fflush(stdout);
    o.enabled = false;
    if (!converged) recordExitFailure(kExitBlockError);
    // With -re, notifyRunEnded may have posted Exit already for an earlier run; this call then
    // does nothing.
    postExitOnce();
}

void installBatchOptimization() { registerCommand(kCmdGo, batchOptimizeCommand); }

}  // namespace dvx
