// "--optimize" with "-re": the batch run optimizes the diagram with its
// "Po" settings instead of running it once ("Perform Optimization" is not
// kept in diagram files, so no file can ask for it).
//
// Go then runs the optimizer; afterwards one more whole run is made at the
// values the minimizer returned, so that the export files hold that run,
// and stdout gets one line per parameter unknown in list order,
// "name=value" (the block's name, or "p<i>" from 1 when it has none), and
// "cost=value", the cost of that last run. Values are printed with 15
// significant digits. Exit code: 0 when the minimizer converged, 4 when it
// reached an iteration limit, 2 when the optimization could not start.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dvx {

// What one optimization with the diagram's settings gave.
struct OptimizationOutcome {
    bool started = false;     // false: the optimizer could not start (its message was shown)
    bool converged = false;   // false: an iteration limit was reached
    // The parameter unknowns in list order: the block's name ("p<i>" from 1
    // when it has none) and the value the minimizer returned.
    std::vector<std::pair<std::string, double>> parameters;
    double cost = 0.0;        // the cost of the last run, made at those values
};

// The optimization of the batch road without its printing and its exit:
// "Perform Optimization" on for its length, the optimizer, and the last
// whole run at the values it returned.
OptimizationOutcome optimizeWithDiagramSettings();

// Replaces Go with the batch optimization (called at start-up when the
// command line asked for it).
void installBatchOptimization();

// Go of a batch optimization.
void batchOptimizeCommand();

}  // namespace dvx
