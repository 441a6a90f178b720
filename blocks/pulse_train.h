// The pulse train (pulseTrain, kind 32): 1 at the evaluation nearest each
// pulse instant delay + k x period, else 0 (16-bit integer output).
//
// Delay and period come from the parameters ("Time Delay(sec)", "Time
// Between Pulses") or the inputs: with one input connector the delay is
// input 1, with two or more the period is input 2 as well.
//
// Event mode (integrators present and the method Adaptive RK5, Adaptive
// Bulirsch-Stoer or Backward Euler): instead of firing at the nearest
// evaluation the block proposes time events to the integration, in the run
// state: the next event time (eventTime, eventPending) when the pulse lies
// beyond the current output interval, else the next step length
// (eventStep, eventStepValid) from the start of the current integration
// step (the adaptive methods' integTime) to the pulse; it fires when that
// length is 0.
#pragma once

#include "model/node.h"

namespace dvx {

// Signed distance of a from the nearest multiple of b (for a >= 0): c = the
// floating remainder of a / b (sign of a); c when |c| <= ||c| - |b||, else
// |c| - |b|.
double nearestOffset(double a, double b);

void evaluatePulseTrain(Node* block);

// True while the pulse train proposes time events instead of firing at the
// nearest evaluation.
bool pulseTrainEventMode();

}  // namespace dvx
