// The three integrators (integrator, limitedIntegrator, resetIntegrator:
// kinds 5, 6, 7): the rules by which the integration methods read and set
// their states. Their block registration is in blocks/block_routines.h.
//
// An integrator's state is its output value, its derivative (the last value
// read from input 1) its auxiliary value, and its extension record is the
// IntegrationRecord of engine/integration.h. The integrators have no
// evaluation of their own: the integration method advances them between
// evaluation passes. resetIntegrator: input 2 'b' resets, input 3 'r' is the
// reset value. limitedIntegrator: input 2 'u' upper, input 3 'l' lower limit.
#pragma once

#include "model/node.h"

namespace dvx {

// The derivative of an integrator: aux := input 1. A reset integrator whose
// reset input is on is set to input 3 instead, then its derivative is read
// and the method's first work value := the derivative (times the step for
// RK4, adaptive RK5 and backward Euler; untouched under Bulirsch-Stoer).
void captureDerivative(Node* block);

// Output and step-start state := v, and the method's own copy of the
// state (backward Euler's vector entry, the Runge-Kutta stages cleared).
void setIntegratorState(Node* block, double v);

// After an integration step: limited integrators clamped (upper limit
// first), and reset integrators whose reset is on held at input 3.
void applyIntegratorLimits();

// The time step the user set: the run's base step during a run, else the
// setting (adaptive methods change the step itself as they go).
double userTimeStep();

}  // namespace dvx
