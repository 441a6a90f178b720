/*
 * Runs a parameter search in which each trial point costs a simulation run. A single step from the
 * start time loads the parameters' initial values, which become the start vector. The chosen
 * minimizer then calls back into the objective, which writes a trial point to the parameter
 * blocks, runs the diagram and adds up the cost inputs. The parameter vector is kept between calls
 * so that it can be read after the search. The execution lists must be freshly ordered before any
 * of this, as both parameters and costs are found through them.
 */
#include "engine/optimizer.h"

#include <cmath>

#include "dravex.h"
#include "engine/execution_lists.h"
#include "engine/implicit_solver.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "engine/walktree/order.h"
#include "model/node.h"
#include "numerics/matrix.h"
#include "numerics/minimizers.h"

namespace dvx {
namespace {

struct OptimizerState {
    std::vector<double> p;
};

OptimizerState& optimizer() {
    static OptimizerState s;
    return s;
}

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

// Entry 0 of p is unused: {0, 2.5, 4} gives 2.5 to the first parameter and 4 to the second. A
// shorter p leaves the remaining parameters alone.
void setParameterOutputs(const std::vector<double>& p) {
    const List& parameters = executionLists().parameterUnknowns;
    for (int i = 1; i <= parameters.curSize && i < static_cast<int>(p.size()); ++i)
        setBlockOutputValue(member(parameters, i - 1), p[static_cast<std::size_t>(i)]);
}

// The sum of the absolute cost inputs; reading stops at the first cost
// block that cannot be read (0 then), as for the constraint errors.
double costSum() {
    const List& costs = executionLists().costBlocks;
    double sum = 0.0;
    for (int i = 0; i < costs.curSize; ++i) {
        double value = 0.0;
        if (!_GETDOUBLESIGNAL(reinterpret_cast<DvxNode*>(member(costs, i)), 1, &value)) return 0.0;
        // Absolute values keep costs of opposite sign from cancelling: 3 and -3 give 6.
        sum += std::fabs(value);
    }
    return sum;
}

// Reset: one single step from the start (with runCount 0 the parameter
// unknowns take their input values).
void resetToStart() {
    RunState& run = runState();
    SimSettings& s = simSettings();
    setTimeToStart();
    run.stopCode = kStopNone;
    markRunActive();
    // Makes the run loop halt after its first step.
    run.singleStep = true;
    runSimulation(s.startTime);
    // The step has advanced the time, so it is put back.
    run.simTime = s.startTime;
    run.singleStep = false;
}

// The optimization's runs: 1-based matrices, and every run an optimization
// run (no implicit solver per step, no end message, no Exit posted).
struct OptimizationRun {
    MatIndexBaseScope oneBased{false};
    OptimizationRun() { runState().optimizationRunning = true; }
    ~OptimizationRun() { runState().optimizationRunning = false; }
};

}  // namespace

// The parameters must be written before the run and the costs read after it.
double optimizationObjective(const std::vector<double>& p) {
    setParameterOutputs(p);
    solverEvaluate();
    return costSum();
}

bool runOptimization() {
    OptimizationSettings& o = optimizationSettings();
    RunState& run = runState();
    OptimizationRun scope;
    // Left set, this would make each run walk the blocks once without stepping.
    run.translating = false;
    run.singleStep = false;
    // A leftover request would be taken over by the first step and end that run.
    run.stopRequest = 0;
    run.blockErrorReported = false;
    run.nonFinite = {};
    // Rebuilds the execution lists, so it has to precede the count of parameters and cost blocks.
    order(true);
    o.runCount = 0;
    const ExecutionLists& l = executionLists();
    if (l.parameterUnknowns.curSize == 0 || l.costBlocks.curSize == 0) {
        run.active = false;
        _WINMSG("Need at least 1 globalUnknown and a globalConstraint block");
        return false;
    }
    const int k = l.parameterUnknowns.curSize;
    // A reference to the kept vector: what the minimizers write into it is what
    // optimizationParameters returns.
    std::vector<double>& p = optimizer().p;
    // One entry more than there are parameters, for 1-based use: 2 parameters need 3 entries.
    p.assign(static_cast<std::size_t>(k + 1), 0.0);
    resetToStart();
    // The single step leaves a halt code behind, which the minimizer's stop test below would take
    // for a user's stop.
    run.stopCode = kStopNone;
    // Read only after the reset, which is what puts the input values on the parameter outputs.
    for (int i = 1; i <= k; ++i) p[static_cast<std::size_t>(i)] = blockOutputValue(member(l.parameterUnknowns, i - 1));
    // A run from the start time seeds the random generator only while this count is below 1.5.
    setSystemVariable(kSysRunCount, 0.0);

    setMinimizerObjective({optimizationObjective, [] { return runState().stopCode != kStopNone; },
                           setParameterOutputs});
    switch (o.methodCode) {
    case kOptimizeNewtonRaphson:
        // Newton works on the blocks themselves and is not given p, which keeps the start values.
        prepareSolver();
        newtonStep();
        break;
    case kOptimizePowell:
        minimizerSetup(k, o.tolerance, o.iterationLimit);
        powellMinimize(p);
        break;
    case kOptimizePolakRibiere:
    case kOptimizeFletcherReeves:
        minimizerSetup(k, o.tolerance, o.iterationLimit);
        conjugateGradientMinimize(p, o.tolerance, o.iterationLimit,
                                  o.methodCode == kOptimizePolakRibiere ? ConjugateUpdate::kPolakRibiere
                                                                        : ConjugateUpdate::kFletcherReeves);
        // The last evaluation may have been a trial point elsewhere, so the final point is written
        // back to the blocks.
        setParameterOutputs(p);
        break;
    default:
        _DEBMSG("Unknown optimization method requested");
        return false;
    }
    return true;
}

double evaluateOptimizationAt(const std::vector<double>& p) {
    // Gives this single run the same conditions as those of a search, so its cost is comparable.
    OptimizationRun scope;
    const std::vector<double> point = p;
    return optimizationObjective(point);
}

const std::vector<double>& optimizationParameters() { return optimizer().p; }

bool optimizationLimitReached() { return minimizerLimitReached(); }

void resetOptimizerForTests() { optimizer() = OptimizerState{}; }

}  // namespace dvx
