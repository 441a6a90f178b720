// The simulation settings of a diagram (saved with it) and the run state.
#pragma once

#include <cstdint>

namespace dvx {

enum IntegrationMethod : int {
    kMethodEuler = 170,
    kMethodTrapezoidal = 171,
    kMethodRK2 = 172,
    kMethodRK4 = 173,
    kMethodAdaptiveRK5 = 174,
    kMethodBulirschStoer = 175,
    kMethodBackwardEuler = 176,
};

enum ImplicitMethod : int {
    kImplicitNone = 0,
    kImplicitFixedPoint = 1,
    kImplicitNewtonRaphson = 2,
    kImplicitUser = 3,
};

struct SimSettings {
    double startTime = 0.0;
    double stepSize = 0.05;
    double endTime = 1.0;
    int method = kMethodRK2;
    double maxStep = 1.0;
    double minStep = 1e-6;
    int maxIterations = 5;
    double maxTruncationError = 1e-5;
    double randomSeed = 0.0;
    bool runRealTime = false;
    bool autoRestart = false;
    bool retainState = false;
    int implicitMethod = kImplicitNone;
    int implicitMaxIterations = 10;
    double implicitTolerance = 1e-4;
    double relaxation = 1.0;
    double perturbation = 1e-7;
    bool suppressConvergeWarnings = false;
};

SimSettings& simSettings();

// New: resets the range, step, real-time flag, adaptive limits and
// auto-restart; the method and the implicit-solver settings stay.
void resetSimSettingsForNew();

// Back to every default (tests).
// The integer a seed setting gives: truncated toward zero (3.7 seeds with 3).
int seedFromSetting(double seed);

void resetSimSettingsForTests();

// Method names as the status bar shows them ("Euler", "RK2", ...), and as the
// setup dialog lists them ("Runge Kutta 2nd order", ...). Null for an
// unknown code.
const char* methodShortName(int method);
const char* methodLongName(int method);

}  // namespace dvx
