// The rules of the simulation setup dialog: which controls are enabled for
// a choice of method, solver and restart, and how the form is stored.
#pragma once

#include "engine/sim_settings.h"

namespace dvx {

struct SimulationSetupEnabling {
    bool retainState;          // only with "Auto Restart"
    bool adaptiveLimits;       // "Min Step Size:", "Max Truncation Error:", "Max Iteration Count:"
    bool solverSettings;       // warnings switch, solver iterations, tolerance, relaxation
    bool perturbation;         // Newton-Raphson and the user solver
};

bool isAdaptiveMethod(int method);
SimulationSetupEnabling simulationSetupEnabling(int method, bool autoRestart, int implicitMethod);

// Stores a confirmed form into `settings`: everything, except that the
// perturbation is kept only for Newton-Raphson and the user solver and the
// relaxation only when a solver is chosen (otherwise the old values stay).
void storeSimulationSetup(const SimSettings& form, SimSettings& settings);

}  // namespace dvx
