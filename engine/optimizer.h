// Parameter optimization: Go while "Perform Optimization" is set. Every
// evaluation of the objective is one whole run from the start time; the
// parameter unknowns' outputs are the parameters and the objective is the
// sum of the absolute inputs of the cost blocks at the end of the run.
//
// Methods (OptimizationSettings::methodCode):
//   663  Newton-Raphson over whole runs on the unknowns and constraints
//        (still needs a parameter unknown and a cost block)
//   664  Powell: afterwards the parameter unknowns hold the values of the
//        last evaluation, which need not be the best point
//   665  conjugate gradient, Polak-Ribiere update
//   666  conjugate gradient, Fletcher-Reeves update; after both the
//        parameter unknowns hold the final point
// Matrices and the parameter vector are 1-based during the optimization.
// No message reports its end; the runs show no end message.
#pragma once

#include <vector>

namespace dvx {

// The whole optimization (Go while enabled). Returns false when it could
// not start ("Need at least 1 globalUnknown and a globalConstraint block",
// "Unknown optimization method requested").
bool runOptimization();

// Sets the parameter unknowns from p (1-based), makes one whole run and
// returns the cost.
double optimizationObjective(const std::vector<double>& p);

// The parameter vector of the last optimization (p[1..k]).
const std::vector<double>& optimizationParameters();

// True when the last optimization's minimizer reached one of its iteration
// limits (it did not converge).
bool optimizationLimitReached();

void resetOptimizerForTests();

}  // namespace dvx
