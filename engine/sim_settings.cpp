/*
 * Keeps the one settings object the engine shares, and maps integration method codes to display
 * names. A default-constructed SimSettings supplies the default values for both resets.
 */
#include "engine/sim_settings.h"

#include "engine/read_input.h"

namespace dvx {

SimSettings& simSettings() {
    static SimSettings s;
    return s;
}

void resetSimSettingsForNew() {
    SimSettings& s = simSettings();
    const SimSettings d;
    // Copied field by field, because assigning the whole struct would also reset method,
    // randomSeed, retainState and the implicit settings. A stepSize of 0.01 goes back to 0.05,
    // while a method of kMethodRK4 stays.
    s.startTime = d.startTime;
    s.stepSize = d.stepSize;
    s.endTime = d.endTime;
    s.runRealTime = d.runRealTime;
    s.minStep = d.minStep;
    s.maxStep = d.maxStep;
    s.maxTruncationError = d.maxTruncationError;
    s.maxIterations = d.maxIterations;
    s.autoRestart = false;
}

void resetSimSettingsForTests() { simSettings() = SimSettings{}; }

int seedFromSetting(double seed) { return truncToInt32(seed); }

const char* methodShortName(int method) {
    switch (method) {
    case kMethodEuler: return "Euler";
    case kMethodTrapezoidal: return "Trapezoidal";
    case kMethodRK2: return "RK2";
    case kMethodRK4: return "RK4";
    case kMethodAdaptiveRK5: return "Adaptive RK5";
    case kMethodBulirschStoer: return "Adaptive Bulirsh-Stoer";
    case kMethodBackwardEuler: return "Backward Euler (Stiff)";
    // The setting is a plain int that can hold other codes, so callers must test for null before
    // using the name.
    default: return nullptr;
    }
}

const char* methodLongName(int method) {
    switch (method) {
    case kMethodEuler: return "Euler";
    case kMethodTrapezoidal: return "Trapezoidal";
    case kMethodRK2: return "Runge Kutta 2nd order";
    case kMethodRK4: return "Runge Kutta 4th order";
    case kMethodAdaptiveRK5: return "Adaptive Runge Kutta 5th order";
    case kMethodBulirschStoer: return "Adaptive Bulirsh-Stoer ";
    case kMethodBackwardEuler: return "Backward Euler (Stiff)";
    default: return nullptr;
    }
}

}  // namespace dvx
