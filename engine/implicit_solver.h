// The implicit solver: the unknowns (kind 8 blocks and the blocks that break
// algebraic loops) are adjusted until the constraint errors vanish, once per
// time step, in place of the step's single evaluation.
//
// Methods (SimSettings::implicitMethod):
//  1 fixed point   the diagram is evaluated again and again; every block of
//                  the execution list with one output is moved by
//                  `relaxation` times its change (relaxation pass); the
//                  step is solved when the sum of the unrelaxed changes is
//                  below `implicitTolerance`. A growing error flips the
//                  sign of `relaxation` (the setting itself, for good); a
//                  fourth growth in a row shows "Equations diverge at
//                  iteration %d (thisErr=%g lastErr=%g)", and every further
//                  one again. Right for contractions such as x = cos(x);
//                  it needs no constraint block.
//  2 Newton        the sensitivity of the m constraint errors to the n
//                  unknowns by central differences (step delta =
//                  perturbation x the largest unknown input, perturbation
//                  when that is 0), then the least-squares step of the
//                  singular value decomposition, scaled by `relaxation`.
//                  2n + 1 evaluations per iteration. Needs constraints:
//                  with m = 0 or n = 0 a step is one evaluation. An error
//                  above 1.5 times the last one (not at iteration 1) shows
//                  the divergence message.
//  3 user solver   "userSolver" of the library "dsolver" does the step
//                  through the solver requests of DVXREQUEST.
// Both built-in methods end an unconverged step with "no convergence in %d
// iterations (this err = %.12g, last err = %.12g)" and go on with the values
// reached; `suppressConvergeWarnings` silences both messages, Abort in
// either abandons the run.
//
// While parameter optimization is enabled, an evaluation of the solver
// (solverEvaluate) is a whole run from the start time instead (method 663).
#pragma once

#include <functional>

namespace dvx {

struct Node;

// The user solver's entry: no arguments, result ignored.
using UserSolverFn = int (*)(void);

// How the user solver library is found: loaded afresh at every run from the
// start (the add-on loader's rule for "dsolver"), released before.
struct UserSolverHooks {
    std::function<UserSolverFn()> load;   // null when it does not load
    std::function<void()> release;
};
UserSolverHooks& userSolverHooks();

// 0 while no solver iteration is in progress; read by the unknown and
// parameter unknown blocks.
int solverIteration();

// Output value of a block: its first output element (the signal record's
// first element when it has one). Input value: input 1 by readInput.
double blockOutputValue(const Node* block);
void setBlockOutputValue(Node* block, double value);
double blockInputValue(const Node* block);

// Run start from the start time: the Newton storage (when there are
// constraints), solverIteration 0, the user solver (method 3).
void prepareSolver();

// One step by the chosen method (the run loop's evaluation of the step).
void implicitSolverStep();
void fixedPointStep();
void newtonStep();

// One evaluation for the solver; returns the stop code (0 in a step).
int solverEvaluate();

// The constraint errors into e[0..m-1] (those of the first m constraints);
// returns the error sum, 0 when a constraint could not be read.
double readConstraintErrors(double* e, int m);

// The solver requests 1 to 6 of DVXREQUEST (sizes in the public header).
void solverRequest(int code, double* data);

// Installs the block routines of unknown and parameterUnknown, the run
// loop's solver hooks and Go's optimization. Called by installCore().
void installImplicitSolver();

void resetImplicitSolverForTests();

}  // namespace dvx
