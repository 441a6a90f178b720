/*
 * dravex_linearization.h - linearization of a diagram around its current
 * state by finite differences, for the linear-analysis library and other
 * add-ons.
 *
 * The state list and the derivative list are List records (dravex.h) of
 * pointers to doubles, owned by the caller: entry i of the state list points
 * to the value of state i, entry i of the derivative list to the value that
 * holds its time derivative after the diagram has been evaluated. The
 * program writes through the state pointers and reads through the
 * derivative pointers.
 */
#ifndef DRAVEX_LINEARIZATION_H
#define DRAVEX_LINEARIZATION_H

#include "dravex.h"

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

/* Fills stateList and derivList with one entry per block of stateBlocks
 * (integrators, in that list's order: the block's output value and the
 * value feeding its input 1, or the zero constant when input 1 is not
 * connected), then, when linearBlocks is not null, appends the states of
 * its transfer-function and state-space blocks, last state of each block
 * first. Switches the linear blocks to analysis mode (they compute
 * derivatives instead of stepping until the next run starts). Returns the
 * number of blocks in stateBlocks when linearBlocks is null, else the number
 * of blocks in linearBlocks. */
int32_t _GETSTATEDERIVLIST(List* stateList, List* derivList, List* stateBlocks, List* linearBlocks);

/* The perturbation base into *out: the current time step x 0.1. */
void _GETLINPERTURBATION(double* out);

/* The Jacobian of the derivatives with respect to the states into A
 * (at least n x n, n = the length of stateList), A(j, i) = d f_j / d x_i by
 * central differences: state i is moved by +-delta_i, delta_i = 0.01 x_i
 * but at least the perturbation base, and blockList (the execution list or
 * a part of it) is evaluated twice for each side. When C (at least 1 x n)
 * and y are given, C(0, i) = d y / d x_i likewise. Indices are 0-based: the
 * caller has the matrix library in 0-based mode. The states are left as
 * before the call; the other values of the diagram as the last evaluation
 * made them. Returns 1. */
int _CALCACMATRIX(Matrix* A, Matrix* C, double* y, List* blockList, List* stateList, List* derivList);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_LINEARIZATION_H */
