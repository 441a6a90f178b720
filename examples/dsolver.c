/* dsolver: an example user solver for the implicit solver's method 3
 * (examples/user_solver.dvx uses it). It is built into the program's library
 * folder; a dsolver.so of your own in your add-on folder is found first.
 *
 * Dravex loads "dsolver.so" (from the add-on folder, then its own library
 * folder) at every run from the start and calls userSolver() once per time
 * step in place of the step's evaluation. This one is a damped fixed-point
 * solver: it moves every unknown by a fraction of its constraint's error,
 *     x[i] := x[i] + damping * relaxation * e[i],
 * evaluates the diagram and repeats until the error sum is below the
 * tolerance or the iteration limit is reached. It pairs unknown i with
 * constraint i, so it suits diagrams whose constraint i reads "target of
 * unknown i minus unknown i" (x = g(x) written as g(x) - x).
 *
 * Everything goes through DVXREQUEST: 4 (counts and settings), 2 and 3 (the
 * unknowns), 5 (evaluate), 1 (the constraint errors). */
#include <math.h>

#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

enum { MAX_UNKNOWNS = 64 };

static const double kDamping = 0.5;

static void request(int16_t code, double* data) { DVXREQUEST(&code, data); }

EXPORT int userSolver(void) {
    double settings[5];
    double x[MAX_UNKNOWNS], e[MAX_UNKNOWNS];
    int m, n, count, i, iteration, iterations;
    double relaxation, tolerance;

    request(DVX_REQ_SOLVER_SETTINGS, settings);
    m = (int)settings[0];
    n = (int)settings[1];
    relaxation = settings[2];
    iterations = (int)settings[3];
    tolerance = settings[4];
    count = m < n ? m : n;
    if (count > MAX_UNKNOWNS) count = MAX_UNKNOWNS;

    request(DVX_REQ_EVALUATE, NULL);
    for (iteration = 0; iteration < iterations && count > 0; ++iteration) {
        double err = 0.0;
        request(DVX_REQ_CONSTRAINT_ERRORS, e);
        for (i = 0; i < count; ++i) err += fabs(e[i]);
        if (err < tolerance) break;
        request(DVX_REQ_GET_UNKNOWN_OUTPUTS, x);
        for (i = 0; i < count; ++i) x[i] += kDamping * relaxation * e[i];
        request(DVX_REQ_SET_UNKNOWN_OUTPUTS, x);
        request(DVX_REQ_EVALUATE, NULL);
    }
    return 0;
}
