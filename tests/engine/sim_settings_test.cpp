/*
 * Checks the shared simulation settings by overwriting them and resetting for a new model, and
 * checks the method name lookups at and just past both ends of their code range.
 */
#include <gtest/gtest.h>

#include "engine/sim_settings.h"

namespace dvx {
namespace {

TEST(SimSettings, NewResetsRangeAndLimitsButKeepsMethodAndSolver) {
    resetSimSettingsForTests();
    SimSettings& s = simSettings();
    // Every value down to autoRestart differs from the one expected after the reset, so a field
    // the reset skips fails its check.
    s.startTime = 2;
    s.stepSize = 0.1;
    s.endTime = 9;
    s.maxStep = 0.3;
    s.minStep = 1e-3;
    s.maxIterations = 9;
    s.maxTruncationError = 1e-2;
    s.runRealTime = true;
    s.autoRestart = true;
    s.method = kMethodRK4;
    s.implicitMethod = kImplicitNewtonRaphson;
    s.implicitTolerance = 1e-6;
    resetSimSettingsForNew();
    EXPECT_EQ(s.startTime, 0.0);
    EXPECT_EQ(s.stepSize, 0.05);
    EXPECT_EQ(s.endTime, 1.0);
    EXPECT_EQ(s.maxStep, 1.0);
    EXPECT_EQ(s.minStep, 1e-6);
    EXPECT_EQ(s.maxIterations, 5);
    EXPECT_EQ(s.maxTruncationError, 1e-5);
    EXPECT_FALSE(s.runRealTime);
    EXPECT_FALSE(s.autoRestart);
    EXPECT_EQ(s.method, kMethodRK4);
    EXPECT_EQ(s.implicitMethod, kImplicitNewtonRaphson);
    EXPECT_EQ(s.implicitTolerance, 1e-6);
    // The settings outlive this test, so the changed method and solver must not leak into later
    // ones.
    resetSimSettingsForTests();
}

TEST(SimSettings, MethodNamesCoverEveryCodeAndRejectOthers) {
    for (int m = 170; m <= 176; ++m) {
        EXPECT_NE(methodShortName(m), nullptr) << m;
        EXPECT_NE(methodLongName(m), nullptr) << m;
    }
    EXPECT_STREQ(methodShortName(176), "Backward Euler (Stiff)");
    // The comparison is exact, including the trailing space.
    EXPECT_STREQ(methodLongName(175), "Adaptive Bulirsh-Stoer ");
    EXPECT_EQ(methodShortName(169), nullptr);
    EXPECT_EQ(methodLongName(177), nullptr);
}

}  // namespace
}  // namespace dvx
