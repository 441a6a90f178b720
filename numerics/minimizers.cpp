/*
 * Runs the direction-set and conjugate-gradient searches on one function-static state, so two
 * searches cannot be nested or interleaved. The objective must be installed and minimizerSetup
 * called before a search, because the loops index vectors sized there. Each search passes a point
 * and a direction to lineMinimize, which stores them as the current line; bracketing and the Brent
 * searches then work on a scalar x alone. Evaluations go through one counting function, and the
 * stop test is polled between them so that each level can return early.
 */
#include "numerics/minimizers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dravex.h"

namespace dvx {
namespace {

constexpr double kGold = 1.618034;
constexpr double kGrowLimit = 100.0;
constexpr double kTiny = 1e-10;
constexpr double kGoldenSection = 0.381966;
constexpr double kZeroEps = 1e-10;
constexpr int kLineIterations = 99;
constexpr int kBracketPasses = 100;
constexpr double kConjugateEps = 1e-8;
constexpr double kZeroStart = 1e-5;
constexpr double kGradientStep = 0.001;

struct MinimizerState {
    MinimizerObjective objective;
    int n = 0;
    double lineTolerance = 1e-4;
    int iterationLimit = 50;
    bool derivativeSearch = false;
    // pcom is the origin and xicom the direction of the current line; trial is the point built
    // from them for the objective.
    ParameterVector pcom, xicom, trial, gradient;
    std::vector<ParameterVector> directions;   // column i: directions[i], i = 1..n
    long evaluations = 0;
    bool limitReached = false;
};

MinimizerState& state() {
    static MinimizerState s;
    return s;
}

double evaluate(const ParameterVector& p) {
    MinimizerState& s = state();
    ++s.evaluations;
    // Without a value callback the objective reads as 0, and the call is still counted.
    return s.objective.value ? s.objective.value(p) : 0.0;
}

bool stopped() {
    const MinimizerState& s = state();
    return s.objective.stopped && s.objective.stopped();
}

// A sign of zero counts as positive, so a minimum-size step taken for d = 0 goes to the right.
double withSign(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

}  // namespace

// Setup leaves the callbacks alone, so one installation serves several setups.
void setMinimizerObjective(MinimizerObjective objective) { state().objective = std::move(objective); }

void minimizerSetup(int n, double tolerance, int iterationLimit) {
    MinimizerState& s = state();
    s.n = n;
    s.lineTolerance = tolerance;
    s.iterationLimit = iterationLimit;
    // One extra slot, because index 0 is unused. Parameter vectors passed to the searches need the
    // same n + 1 elements.
    const auto size = static_cast<std::size_t>(n + 1);
    s.pcom.assign(size, 0.0);
    s.xicom.assign(size, 0.0);
    s.trial.assign(size, 0.0);
    s.gradient.assign(size, 0.0);
    s.directions.assign(size, ParameterVector(size, 0.0));
    for (int i = 1; i <= n; ++i) s.directions[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
    s.evaluations = 0;
    s.limitReached = false;
}

// One of the iteration-limit messages.
void limitMessage(const char* text) {
    // The flag stays set until the next setup. A line search that sets it still returns its best
    // point, so the outer search carries on.
    state().limitReached = true;
    _DEBMSG("%s", text);
}

double lineObjective(double x) {
    MinimizerState& s = state();
    for (int j = 1; j <= s.n; ++j) s.trial[j] = s.pcom[j] + x * s.xicom[j];
    return evaluate(s.trial);
}

// The slope along the line is the dot product of the gradient at x and the direction, so each call
// costs a full numerical gradient.
double lineDerivative(double x) {
    MinimizerState& s = state();
    ParameterVector xt(static_cast<std::size_t>(s.n + 1), 0.0);
    for (int j = 1; j <= s.n; ++j) xt[j] = s.pcom[j] + x * s.xicom[j];
    ParameterVector grad(xt.size(), 0.0);
    numericalGradient(xt, grad);
    double df = 0.0;
    for (int j = 1; j <= s.n; ++j) df += grad[j] * s.xicom[j];
    return df;
}

void numericalGradient(ParameterVector& p, ParameterVector& grad) {
    MinimizerState& s = state();
    for (int i = 1; i <= s.n; ++i) {
        const double x = p[i];
        // The step scales with the parameter. For x = 2, h is 0.002, and x squared gives (4.008004
        // - 3.992004) / 0.004 = 4.
        const double h = x == 0.0 ? kGradientStep : kGradientStep * std::fabs(x);
        p[i] = x - h;
        const double below = evaluate(p);
        p[i] = x + h;
        const double above = evaluate(p);
        // Puts back the saved value rather than adding h again, so no rounding error builds up in
        // p.
        p[i] = x;
        if (s.objective.restore) s.objective.restore(p);
        grad[i] = (above - below) / (2.0 * h);
    }
}

void bracketMinimum(double& a, double& b, double& c, double& fa, double& fb, double& fc) {
    fa = lineObjective(a);
    if (stopped()) return;
    fb = lineObjective(b);
    if (stopped()) return;
    // Orients the search so that a to b runs downhill. Afterwards a may be larger than b, which is
    // why the line searches sort the end points themselves.
    if (fb > fa) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    // From the first guesses 0 and 1 this probes 2.618034.
    c = b + kGold * (b - a);
    fc = lineObjective(c);
    if (stopped()) return;
    for (int pass = 0; pass < kBracketPasses && !stopped(); ++pass) {
        if (!(fb >= fc)) continue;
        // Fits a parabola through the three points and takes its extremum as u. For (x - 2)^2 at
        // 0, 1 and 2.618, r is 0.618 and q is 4.854, which puts u at 2. The kTiny floor keeps the
        // divisor away from zero when the points lie on a straight line.
        const double r = (b - a) * (fb - fc);
        const double q = (b - c) * (fb - fa);
        const double sq = withSign(std::max(std::fabs(q - r), kTiny), q - r);
        double u = b - ((b - c) * q - (b - a) * r) / (2.0 * sq);
        const double ulim = b + kGrowLimit * (c - b);
        double fu;
        // With u between b and c, a value below fc brackets the minimum in (b, u, c), and one
        // above fb brackets it in (a, b, u). Otherwise the parabola was no help and a golden step
        // beyond c is taken.
        if ((b - u) * (u - c) > 0.0) {
            fu = lineObjective(u);
            if (stopped()) return;
            if (fu < fc) {
                a = b;
                fa = fb;
                b = u;
                fb = fu;
                continue;
            }
            if (fu > fb) {
                c = u;
                fc = fu;
                continue;
            }
            u = c + kGold * (c - b);
            fu = lineObjective(u);
        } else if ((c - u) * (u - ulim) > 0.0) {
            fu = lineObjective(u);
            if (stopped()) return;
            // Still falling past c, so the triple moves on by one point and a further golden step
            // is evaluated before the common shift below.
            if (fu < fc) {
                b = c;
                c = u;
                u = c + kGold * (c - b);
                fb = fc;
                fc = fu;
                fu = lineObjective(u);
            }
        } else if ((u - ulim) * (ulim - c) >= 0.0) {
            u = ulim;
            fu = lineObjective(u);
        } else {
            u = c + kGold * (c - b);
            fu = lineObjective(u);
        }
        if (stopped()) return;
        // Drops the oldest point; the function values must shift together with their positions.
        a = b;
        b = c;
        c = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
}

double brentLineSearch(double ax, double bx, double cx, double& xmin) {
    const double tol = state().lineTolerance;
    double a = std::min(ax, cx), b = std::max(ax, cx);
    // x is the best point so far, w the second best and v the earlier w. All three start at the
    // middle of the bracket.
    double x = bx, w = bx, v = bx;
    double fx = lineObjective(x);
    double fw = fx, fv = fx;
    // e holds the step before last. Starting at zero, it makes the first pass take a
    // golden-section step.
    double d = 0.0, e = 0.0;
    xmin = x;
    if (stopped()) return fx;
    for (int iteration = 1; iteration <= kLineIterations; ++iteration) {
        const double xm = 0.5 * (a + b);
        // The absolute term keeps the tolerance above zero when the minimum lies at x = 0.
        const double tol1 = tol * std::fabs(x) + kZeroEps;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            xmin = x;
            return fx;
        }
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double previous = e;
            e = d;
            // A parabolic step is accepted only if it lands inside (a, b) and is shorter than half
            // the step before last; this stops the search from cycling on poor fits. Otherwise the
            // larger segment is cut: with a = 0, x = 1 and b = 2.618, e is 1.618, d is 0.618 and u
            // is 1.618.
            if (std::fabs(p) >= std::fabs(0.5 * q * previous) || p <= q * (a - x) || p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = kGoldenSection * e;
            } else {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = withSign(tol1, xm - x);
            }
        } else {
            e = x >= xm ? a - x : b - x;
            d = kGoldenSection * e;
        }
        // Never moves by less than tol1, since closer points would differ mainly by rounding.
        const double u = std::fabs(d) >= tol1 ? x + d : x + withSign(tol1, d);
        const double fu = lineObjective(u);
        if (stopped()) {
            // The stopped evaluation is discarded, and the best earlier point is returned.
            xmin = x;
            return fx;
        }
        if (fu <= fx) {
            if (u >= x) a = x;
            else b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x) a = u;
            else b = u;
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    limitMessage("Brent bracketing exceeded max iterations.");
    xmin = x;
    return fx;
}

double derivativeBrentLineSearch(double ax, double bx, double cx, double& xmin) {
    const double tol = state().lineTolerance;
    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, v = bx;
    double fx = lineObjective(x);
    xmin = x;
    if (stopped()) return fx;
    double dx = lineDerivative(x);
    double fw = fx, fv = fx, dw = dx, dv = dx;
    double d = 0.0, e = 0.0;
    for (int iteration = 1; iteration <= kLineIterations; ++iteration) {
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * std::fabs(x) + kZeroEps;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            xmin = x;
            return fx;
        }
        bool bisect = true;
        if (std::fabs(e) > tol1) {
            // Both steps start at twice the bracket width, which lands outside it, so a secant
            // that cannot be formed is rejected below. With slope 2 at x = 1 and slope 6 at w = 3,
            // d1 is 2 * 2 / (2 - 6) = -1, the step to the zero of the slope.
            double d1 = 2.0 * (b - a), d2 = d1;
            if (dw != dx) d1 = (w - x) * dx / (dx - dw);
            if (dv != dx) d2 = (v - x) * dx / (dx - dv);
            const double u1 = x + d1, u2 = x + d2;
            // A usable step stays within the bracket and goes against the slope at x.
            const bool ok1 = (a - u1) * (u1 - b) > 0.0 && dx * d1 <= 0.0;
            const bool ok2 = (a - u2) * (u2 - b) > 0.0 && dx * d2 <= 0.0;
            const double olde = e;
            e = d;
            if (ok1 || ok2) {
                if (ok1 && ok2) d = std::fabs(d1) < std::fabs(d2) ? d1 : d2;
                else d = ok1 ? d1 : d2;
                if (std::fabs(d) <= std::fabs(0.5 * olde)) {
                    const double u = x + d;
                    if (u - a < tol2 || b - u < tol2) d = withSign(tol1, xm - x);
                    bisect = false;
                }
            }
        }
        if (bisect) {
            // The sign of the slope tells which side holds the minimum, and that side is halved.
            e = dx >= 0.0 ? a - x : b - x;
            d = 0.5 * e;
        }
        double u, fu;
        if (std::fabs(d) >= tol1) {
            u = x + d;
            fu = lineObjective(u);
            if (stopped()) break;
        } else {
            u = x + withSign(tol1, d);
            fu = lineObjective(u);
            if (stopped()) break;
            // If even the smallest step in the downhill direction raises the value, x is the
            // minimum to within the tolerance.
            if (fu > fx) {
                xmin = x;
                return fx;
            }
        }
        const double du = lineDerivative(u);
        if (stopped()) break;
        if (fu <= fx) {
            if (u >= x) a = x;
            else b = x;
            v = w; fv = fw; dv = dw;
            w = x; fw = fx; dw = dx;
            x = u; fx = fu; dx = du;
        } else {
            if (u < x) a = u;
            else b = u;
            if (fu <= fw || w == x) {
                v = w; fv = fw; dv = dw;
                w = u; fw = fu; dw = du;
            } else if (fu < fv || v == x || v == w) {
                v = u; fv = fu; dv = du;
            }
        }
        // Placed at the end of the pass, so leaving the loop on a stop does not report the limit.
        if (iteration == kLineIterations) limitMessage("Derivative Brent bracketing exceeded max iterations.");
    }
    xmin = x;
    return fx;
}

double lineMinimize(ParameterVector& p, ParameterVector& xi) {
    MinimizerState& s = state();
    for (int j = 1; j <= s.n; ++j) {
        s.pcom[j] = p[j];
        s.xicom[j] = xi[j];
    }
    // The first guesses are the starting point itself and one full length of xi.
    double a = 0.0, b = 1.0, c = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    bracketMinimum(a, b, c, fa, fb, fc);
    // The 0 here is no objective value; callers must test stopped() before using the result.
    if (stopped()) return 0.0;
    double xmin = 0.0;
    const double fret = s.derivativeSearch ? derivativeBrentLineSearch(a, b, c, xmin) : brentLineSearch(a, b, c, xmin);
    for (int j = 1; j <= s.n; ++j) {
        xi[j] *= xmin;
        p[j] += xi[j];
    }
    return fret;
}

// The direction set lives in the shared state, so another call without a new setup starts from the
// directions this one has adapted.
void powellMinimize(ParameterVector& p) {
    MinimizerState& s = state();
    s.derivativeSearch = false;
    const int n = s.n;
    const double ftol = s.lineTolerance;
    const auto size = static_cast<std::size_t>(n + 1);
    ParameterVector pt(size, 0.0), ptt(size, 0.0), xit(size, 0.0);
    double fret = evaluate(p);
    for (int j = 1; j <= n; ++j) {
        if (p[j] == 0.0) p[j] = kZeroStart;
        pt[j] = p[j];
    }
    for (int pass = 0; !stopped(); ++pass) {
        const double fp = fret;
        int ibig = 0;
        double del = 0.0;
        for (int i = 1; i <= n; ++i) {
            // Works on a copy, because lineMinimize overwrites its direction with the step taken.
            for (int j = 1; j <= n; ++j) xit[j] = s.directions[i][j];
            const double fptt = fret;
            fret = lineMinimize(p, xit);
            if (stopped()) return;
            // Remembers which direction changed the value most; it is the candidate for
            // replacement.
            if (std::fabs(fptt - fret) > del) {
                del = std::fabs(fptt - fret);
                ibig = i;
            }
        }
        if (2.0 * std::fabs(fp - fret) <= ftol * (std::fabs(fp) + std::fabs(fret))) return;
        // Tested after the pass and after convergence, so a limit of 0 still gives one full pass.
        if (pass >= s.iterationLimit) {
            limitMessage("Powell optimization exceeded max iterations.");
            return;
        }
        for (int j = 1; j <= n; ++j) {
            // ptt extends the net move of the pass by its own length: from 1 to 3 it gives 5, with
            // 2 as the new direction.
            ptt[j] = 2.0 * p[j] - pt[j];
            xit[j] = p[j] - pt[j];
            pt[j] = p[j];
        }
        const double fptt = evaluate(ptt);
        if (fptt < fp) {
            // The new direction is adopted when t is negative. With fp = 10, fret = 4, fptt = 3
            // and del = 5, t is 10 - 245 = -235 and it is taken; with del = 1, t is 250 - 49 = 201
            // and the old set is kept.
            const double t = 2.0 * (fp - 2.0 * fret + fptt) * (fp - fret - del) * (fp - fret - del) -
                             del * (fp - fptt) * (fp - fptt);
            if (t < 0.0) {
                fret = lineMinimize(p, xit);
                if (stopped()) return;
                if (ibig > 0)
                    for (int j = 1; j <= n; ++j) s.directions[ibig][j] = xit[j];
            }
        }
    }
}

void conjugateGradientMinimize(ParameterVector& p, double ftol, int itmax, ConjugateUpdate update) {
    MinimizerState& s = state();
    s.derivativeSearch = true;
    const int n = s.n;
    const auto size = static_cast<std::size_t>(n + 1);
    ParameterVector g(size, 0.0), h(size, 0.0), xi(size, 0.0);
    double fp = evaluate(p);
    numericalGradient(p, xi);
    for (int j = 1; j <= n; ++j) {
        g[j] = -xi[j];
        // g is the negative gradient and h the search direction. h is kept apart because
        // lineMinimize scales xi.
        xi[j] = h[j] = g[j];
    }
    for (int iteration = 1; iteration <= itmax; ++iteration) {
        const double fret = lineMinimize(p, xi);
        if (stopped()) return;
        if (2.0 * std::fabs(fret - fp) <= ftol * (std::fabs(fret) + std::fabs(fp) + kConjugateEps)) return;
        fp = evaluate(p);
        numericalGradient(p, xi);
        double gg = 0.0, dgg = 0.0;
        for (int j = 1; j <= n; ++j) {
            gg += g[j] * g[j];
            // g still holds the old negative gradient, so xi + g is the change in gradient. For an
            // old gradient of 2 and a new one of 1, gamma is 0.25 by Fletcher-Reeves and -0.25 by
            // Polak-Ribiere.
            dgg += update == ConjugateUpdate::kFletcherReeves ? xi[j] * xi[j] : (xi[j] + g[j]) * xi[j];
        }
        // A zero previous gradient leaves nothing to descend and would divide by zero.
        if (gg == 0.0) return;
        const double gamma = dgg / gg;
        for (int j = 1; j <= n; ++j) {
            g[j] = -xi[j];
            xi[j] = h[j] = g[j] + gamma * h[j];
        }
    }
    limitMessage("Fletcher-Reeves: maximum iterations exceeded");
}

long minimizerEvaluations() { return state().evaluations; }

bool minimizerLimitReached() { return state().limitReached; }

// Also drops the installed callbacks and empties the vectors, so both the objective and the setup
// are needed again.
void resetMinimizersForTests() { state() = MinimizerState{}; }

}  // namespace dvx
