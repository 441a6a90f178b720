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

namespace dvx {

// Replaces Go with the batch optimization (called at start-up when the
// command line asked for it).
void installBatchOptimization();

// Go of a batch optimization.
void batchOptimizeCommand();

}  // namespace dvx
