/*
 * dravex_engine.h - the simulation entry points Dravex exports to add-ons.
 *
 * Times are in simulated seconds. Lists are the List records of dravex.h
 * holding block pointers (DvxNode*, see dravex_model.h); the lists passed
 * here stay owned by the caller.
 */
#ifndef DRAVEX_ENGINE_H
#define DRAVEX_ENGINE_H

#include "dravex.h"
#include "dravex_model.h"

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

/* The current simulation time into *out. */
void GETSIMTIME(double* out);
/* The step being taken into *out (within a Runge-Kutta stage, the stage
 * step). */
void GETSIMTIMESTEP(double* out);
/* 1 while the integration method evaluates the diagram at an intermediate
 * stage of the current step (a Runge-Kutta slope, a trial of an adaptive
 * step, a substep, a Jacobian pass: states and time are provisional and
 * put back afterwards); 0 at the step's own evaluation, which the run loop
 * makes once per step at the step's time with the accepted states, and
 * outside a run. A block with state of its own updates it only when this
 * is 0. The own evaluation comes first in each step; the intermediate ones
 * (none under Euler) follow it, so a step's last evaluation is the one
 * before the next 0. */
int _INTERMEDIATESTAGE(void);
/* Requests the run to stop at the start of the next step: code 1 stops for
 * the next run of an automatic-restart series, 2 halts. Returns `code`. */
int STOPSIMULATION(int code);
/* Marks the block being evaluated and every compound containing it with
 * the error highlight; the run then counts as having had a block error. */
void SETBLOCKERR(void);
/* Evaluates the blocks of `list` in order (a block with a connected
 * control input only while that signal is nonzero). Returns the number of
 * blocks in the list. */
int _ITERATENODELIST(List* list);
/* Appends to `list`, in execution order, every block of the execution list
 * whose visited mark the caller has set. Returns the length of the
 * execution list. */
int _CREATEEXECUTIONORDERSUBGRAPH(List* list);
/* 1 when `block` is in the execution list, else 0. */
int _INEXECUTIONGRAPH(DvxNode* block);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_ENGINE_H */
