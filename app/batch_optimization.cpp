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

OptimizationOutcome optimizeWithDiagramSettings() {
    OptimizationOutcome outcome;
    OptimizationSettings& o = optimizationSettings();
    o.enabled = true;
    outcome.started = runOptimization();
    if (!outcome.started) {
        o.enabled = false;
        return outcome;
    }
    outcome.converged = !optimizationLimitReached();
    const std::vector<double> p = optimizationParameters();
    outcome.cost = evaluateOptimizationAt(p);
    const List& parameters = executionLists().parameterUnknowns;
    for (int i = 1; i <= parameters.curSize && i < static_cast<int>(p.size()); ++i) {
        const Node* block = static_cast<const Node*>(parameters.items[i - 1]);
        const std::string name = block->name && block->name[0] ? block->name : "p" + std::to_string(i);
        outcome.parameters.emplace_back(name, p[static_cast<std::size_t>(i)]);
    }
    o.enabled = false;
    return outcome;
}

void batchOptimizeCommand() {
    if (runState().active) return;
    const OptimizationOutcome outcome = optimizeWithDiagramSettings();
    if (!outcome.started) {
        recordExitFailure(kExitRunFailed);
        postExitOnce();
        return;
    }
    for (const auto& [name, value] : outcome.parameters) std::printf("%s=%.15g\n", name.c_str(), value);
    std::printf("cost=%.15g\n", outcome.cost);
    std::fflush(stdout);
    if (!outcome.converged) recordExitFailure(kExitBlockError);
    postExitOnce();
}

void installBatchOptimization() { registerCommand(kCmdGo, batchOptimizeCommand); }

}  // namespace dvx
