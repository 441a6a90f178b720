// Minimizers of a function of n parameters whose every value may cost a
// whole simulation run: Powell's direction-set method, and the
// conjugate-gradient method with the Fletcher-Reeves or the Polak-Ribiere
// update, with their line minimisation (bracketing, then Brent's parabolic
// search without or with derivatives) and a central-difference gradient.
//
// Vectors hold n + 1 doubles used from index 1. The search watches a stop
// test after its evaluations and ends when it says stop (the user stopped a
// run). Nothing is cached: every value is asked of the objective again.
//
// Constants: GOLD 1.618034, GLIMIT 100, TINY 1e-10 (bracketing); CGOLD
// 0.381966, ZEPS 1e-10, 99 iterations (Brent); 100 bracketing passes; EPS
// 1e-8 (conjugate-gradient convergence); a starting parameter of exactly 0
// starts Powell's line searches at 1e-5; gradient step 0.001 relative
// (0.001 absolute for a parameter of 0).
//
// Costs: numericalGradient 2n evaluations, each point of the derivative
// line search 2n + 1, a bracketing pass at most 2. Powell's method is the
// choice when a gradient is dear; the conjugate-gradient methods take fewer
// line searches on smooth, nearly quadratic objectives.
//
// Iteration limits are reported as debug messages (Abort/Retry/Ignore):
// "Powell optimization exceeded max iterations.", "Brent bracketing
// exceeded max iterations.", "Derivative Brent bracketing exceeded max
// iterations.", "Fletcher-Reeves: maximum iterations exceeded".
#pragma once

#include <functional>
#include <vector>

namespace dvx {

using ParameterVector = std::vector<double>;   // n + 1 doubles, from index 1

enum class ConjugateUpdate { kFletcherReeves, kPolakRibiere };

// What the minimizers evaluate.
struct MinimizerObjective {
    // The objective at p.
    std::function<double(const ParameterVector& p)> value;
    // True when the last evaluation was stopped (the search then ends).
    std::function<bool()> stopped;
    // Puts the parameters back to p after the gradient moved them.
    std::function<void(const ParameterVector& p)> restore;
};

void setMinimizerObjective(MinimizerObjective objective);

// n parameters; `tolerance` becomes the line searches' fractional
// tolerance and Powell's; `iterationLimit` Powell's pass limit. The
// direction set becomes the identity.
void minimizerSetup(int n, double tolerance, int iterationLimit);

// Powell's method from p; p holds the result (the last line minimum).
void powellMinimize(ParameterVector& p);

// The conjugate-gradient method from p with derivative line searches.
void conjugateGradientMinimize(ParameterVector& p, double ftol, int itmax, ConjugateUpdate update);

// Minimises along xi from p: afterwards xi := xmin * xi, p := p + xi, and
// the result is the value there. Stopped during the bracketing: 0, p and xi
// unchanged.
double lineMinimize(ParameterVector& p, ParameterVector& xi);

// A bracketing triple of the line objective (b between a and c, f(b) at
// most f(a) and f(c)) from the guesses a and b.
void bracketMinimum(double& a, double& b, double& c, double& fa, double& fb, double& fc);

// Brent's search over the bracket (a, b, c); xmin and its value.
double brentLineSearch(double a, double b, double c, double& xmin);
double derivativeBrentLineSearch(double a, double b, double c, double& xmin);

// The objective along the current line, and its derivative there.
double lineObjective(double x);
double lineDerivative(double x);

// Central differences of the objective at p into grad (p comes back).
void numericalGradient(ParameterVector& p, ParameterVector& grad);

// Evaluations of the objective since the last setup (tests, reports).
long minimizerEvaluations();

// True when an iteration-limit message was shown since the last setup.
bool minimizerLimitReached();

void resetMinimizersForTests();

}  // namespace dvx
