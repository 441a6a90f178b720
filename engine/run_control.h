// The run loop: starts, steps, paces, pauses, continues, restarts and ends
// a simulation.
//
// runSimulation(t0), with t0 = startTime for Go, Step and Reset and simTime
// for Continue (and Step after a stop):
//  1. Matrix indexing 1-based for the run (the solver may switch it to
//     0-based); the caller's base comes back at the end.
//  2. A step that is not a positive finite number is refused; an unknown method code falls back to Euler.
//  3. Per run of an automatic-restart series: base step, end limit
//     (endTime plus a tolerance tied to the step) and the next display time are set; a run
//     from the start initialises the blocks (unless retainState), the
//     solver, the driver, "$firstPass" and the random seed; then the step
//     loop, once per step:
//       "$lastPass" for the last step; one pending message; a stop request
//       is taken over (the step is still completed); the diagram is
//       evaluated (by the implicit solver, or with half the step for the
//       methods from RK2 on when there are states); at display times the
//       output blocks run and time events are passed on; the real-time
//       driver's step; derivatives read, the method's step, the clamp of
//       limited integrators; pacing to the wall clock; single step ends
//       here; "$firstPass" goes back to 0.
//  4. The end: driver end, elapsed seconds, inactive, menus idle, a beep,
//     the end-of-run actions, the end message (unless suppressed), and the
//     shell is told that the run ended.
// Commands arriving during a run only set stopRequest, which the loop reads
// at the start of the next step.
#pragma once

namespace dvx {

// Clock resolution below which a real-time step counts as too fine.
constexpr double kClockResolution = 0.001;

void runSimulation(double t0);

bool runActive();

// Marks a run as active (the ordering does it with its run flag) and makes
// the recovery point abort it.
void markRunActive();

// stopRequest := code (STOPSIMULATION). Codes from 2 on halt, 1 restarts
// under automatic restart; the whole int is kept (256 is no 0).
int requestStop(int code);

// An integration method that cannot go on: shows `message`, stops the run
// at the end of this step and makes it count as failed (a batch run exits
// with kExitRunFailed).
void stopRunForMethodFailure(const char* message);
// The same for a step that could not be taken at all: the run ends with
// this step (no further step is evaluated).
void endRunForMethodFailure(const char* message);

// The recovery point's action for an active run: "Simulation aborted at %g
// simulated seconds\n %d real seconds", no end-of-run actions.
void abortRun();

// simTime := startTime, and every display refreshed (New, Reset).
void setTimeToStart();

// Status bar Time field and control panel time fields: at most once per
// wall-clock second unless forced; nothing when neither is shown.
void refreshTimeDisplay(bool force);

// Back to the state at program start (tests).
void resetRunControlForTests();

}  // namespace dvx
