/*
 * Turns the choice of method, solver and restart into enable flags, and uses the same flags when
 * storing a confirmed form, so that a perturbation or relaxation from a disabled control does not
 * replace the stored one.
 */
#include "app/dialog_rules/simulation_setup_rules.h"

namespace dvx {

bool isAdaptiveMethod(int method) {
    return method == kMethodAdaptiveRK5 || method == kMethodBulirschStoer;
}

SimulationSetupEnabling simulationSetupEnabling(int method, bool autoRestart, int implicitMethod) {
    SimulationSetupEnabling e{};
    e.retainState = autoRestart;
    e.adaptiveLimits = isAdaptiveMethod(method);
    e.solverSettings = implicitMethod != kImplicitNone;
    e.perturbation = implicitMethod == kImplicitNewtonRaphson || implicitMethod == kImplicitUser;
    return e;
}

void storeSimulationSetup(const SimSettings& form, SimSettings& settings) {
    // Saved first because the whole-struct assignment overwrites both.
    const double perturbation = settings.perturbation;
    const double relaxation = settings.relaxation;
    settings = form;
    const SimulationSetupEnabling e =
        simulationSetupEnabling(form.method, form.autoRestart, form.implicitMethod);
    if (!e.perturbation) settings.perturbation = perturbation;
    if (!e.solverSettings) settings.relaxation = relaxation;
}

}  // namespace dvx
