/*
 * Pins the rules behind several setup dialogs: which fields a choice enables, which form values
 * are stored, how linked numbers adjust each other, and which texts are shown. The rules are
 * called directly on plain values and records, without opening a dialog. Table tests feed rows of
 * inputs through one rule and name the failing row by its method. Tests that make several calls on
 * the same settings or record depend on their order, because each call starts from what the
 * previous one left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/dialog_rules/data_file_setup_rules.h"
#include "app/dialog_rules/dialog_choice.h"
#include "app/dialog_rules/linear_system_rules.h"
#include "app/dialog_rules/neural_setup_rules.h"
#include "app/dialog_rules/parameter_fields.h"
#include "app/dialog_rules/simulation_setup_rules.h"
#include "model/catalogue/block_type.h"
#include "blocks/data_file.h"

namespace dvx {
namespace {

TEST(SimulationSetupRules, EnablingFollowsMethodRestartAndSolver) {
    // The last two wanted flags separate the solvers: fixed point expects the third alone, while
    // Newton-Raphson and the user solver expect both, and no solver expects neither.
    struct Case { int method; bool restart; int solver; SimulationSetupEnabling want; };
    const Case cases[] = {
        {kMethodEuler, false, kImplicitNone, {false, false, false, false}},
        {kMethodAdaptiveRK5, true, kImplicitNone, {true, true, false, false}},
        {kMethodBulirschStoer, false, kImplicitFixedPoint, {false, true, true, false}},
        {kMethodBackwardEuler, false, kImplicitNewtonRaphson, {false, false, true, true}},
        {kMethodRK4, true, kImplicitUser, {true, false, true, true}},
    };
    for (const Case& c : cases) {
        const SimulationSetupEnabling e = simulationSetupEnabling(c.method, c.restart, c.solver);
        EXPECT_EQ(e.retainState, c.want.retainState) << c.method;
        EXPECT_EQ(e.adaptiveLimits, c.want.adaptiveLimits) << c.method;
        EXPECT_EQ(e.solverSettings, c.want.solverSettings) << c.method;
        EXPECT_EQ(e.perturbation, c.want.perturbation) << c.method;
    }
}

// One settings object passes through three stores, so a value that a store must not take shows up
// as the older value surviving.
TEST(SimulationSetupRules, PerturbationAndRelaxationAreKeptOnlyWhereTheyApply) {
    SimSettings settings;
    settings.perturbation = 1e-7;
    settings.relaxation = 1.0;
    SimSettings form = settings;
    form.perturbation = 0.5;
    form.relaxation = 0.25;
    form.endTime = 7;
    // With fixed point, relaxation moves from 1.0 to 0.25, but perturbation stays 1e-7 although
    // the form holds 0.5.
    form.implicitMethod = kImplicitFixedPoint;
    storeSimulationSetup(form, settings);
    EXPECT_EQ(settings.endTime, 7);
    EXPECT_EQ(settings.relaxation, 0.25);
    EXPECT_EQ(settings.perturbation, 1e-7);
    // Without a solver the new relaxation 0.75 is ignored and 0.25 remains. The user solver below
    // then takes both form values, 0.5 and 0.75.
    form.implicitMethod = kImplicitNone;
    form.relaxation = 0.75;
    storeSimulationSetup(form, settings);
    EXPECT_EQ(settings.relaxation, 0.25);
    form.implicitMethod = kImplicitUser;
    storeSimulationSetup(form, settings);
    EXPECT_EQ(settings.perturbation, 0.5);
    EXPECT_EQ(settings.relaxation, 0.75);
}

TEST(ExportCoupling, IntervalAndMaximumRaiseEachOther) {
    // 0..10 s at 0.5 s: 20 gaps, 21 rows.
    EXPECT_EQ(maxPointsForInterval(5, 0, 10, 0.5, 0.1), 21);
    EXPECT_EQ(maxPointsForInterval(500, 0, 10, 0.5, 0.1), 500);    // only raised
    // An interval of 0.01 is finer than the step 0.1, so 0.1 is used: 100 gaps, 101 rows.
    EXPECT_EQ(maxPointsForInterval(5, 0, 10, 0.01, 0.1), 101);     // the step is the floor
    // A zero interval cannot be divided by, and the result is the fixed ceiling of 128000 rather
    // than a count from the step.
    EXPECT_EQ(maxPointsForInterval(5, 0, 10, 0, 0.1), 128000);
    // One point: the interval spans the whole run.
    EXPECT_DOUBLE_EQ(intervalForMaxPoints(0.1, 0, 10, 1), 10.0);
    // Eleven points leave ten gaps, so 10 s / 10 = 1 s. The next line starts at 2 s, which is
    // already wider, and keeps it.
    EXPECT_DOUBLE_EQ(intervalForMaxPoints(0.1, 0, 10, 11), 1.0);
    EXPECT_DOUBLE_EQ(intervalForMaxPoints(2.0, 0, 10, 11), 2.0);
}

TEST(ExportCoupling, PrecisionDivisorAndTimeColumn) {
    // Values outside 2..32 move to the nearer limit, and values inside pass unchanged.
    EXPECT_EQ(clampPrecision(1), 2);
    EXPECT_EQ(clampPrecision(40), 32);
    EXPECT_EQ(clampPrecision(15), 15);
    // 0..10 at 0.05: 200 steps, (200 + 1.5) / (N + 1).
    EXPECT_EQ(recordingDivisor(0, 10, 0.05, 50), 3);     // 201.5 / 51
    // A maximum of 0 returns 0 instead of going through the formula, which would give 201. The
    // case above truncates 3.95 to 3.
    EXPECT_EQ(recordingDivisor(0, 10, 0.05, 0), 0);
    // Column numbers run from 1 to 16, and anything outside falls back to 1 rather than to the
    // nearest limit, so 17 gives 1.
    EXPECT_EQ(shownTimeColumn(0), 1);
    EXPECT_EQ(shownTimeColumn(17), 1);
    EXPECT_EQ(shownTimeColumn(16), 16);
}

TEST(MapSummary, OneAndTwoDimensions) {
    DataFileRecord r{};
    EXPECT_EQ(mapSummary(r, false), "");
    double keys[] = {0.5, 1, 2.5};
    r.rowCount = 3;
    r.columnCount = 4;
    // The summary takes its range from the first and last items of column 0. The record borrows
    // the local array, so the array has to outlive the calls.
    r.columns[0].curSize = 3;
    r.columns[0].items = keys;
    EXPECT_EQ(mapSummary(r, false), "3x4 [0.5:2.5]");
    // Two x breakpoints (1, 2) and three y breakpoints (10, 20, 30).
    Matrix* t = MATDECL(4, 3);
    // Elements are stored column by column with 4 rows each, so (2, 0) is element 2 and (0, 1) is
    // element 4. The factor 4 must match the row count given to MATDECL.
    auto at = [t](int row, int col) -> DvxMatElem& { return t->elements[col * 4 + row]; };
    // Row 0 holds the x breakpoints starting in the corner cell, and column 0 holds the y
    // breakpoints from row 1 down. A 4x3 matrix therefore describes a 3x2 map.
    at(0, 0) = 1; at(0, 1) = 2;
    at(1, 0) = 10; at(2, 0) = 20; at(3, 0) = 30;
    r.table = t;
    EXPECT_EQ(mapSummary(r, true), "3x2\nX=[1:2]\nY=[10:30]");
    // The matrix is released only after the last summary, because r.table still points to it.
    GFREE(t);
}

TEST(NeuralSetupRules, MethodSetsLabelAndEnabledFields) {
    // In each row outputs and categories are opposites, and plain back propagation keeps the
    // momentum label although its second rate is disabled.
    struct Case { int method; const char* label; bool rate2, outputs, categories, hidden;
                  int shownHidden; bool neurons, learnRate, epochs; };
    const Case cases[] = {
        {kNeuralBackPropagation, "Momentum:", false, true, false, true, 1, true, true, false},
        {kNeuralBpMomentum, "Momentum:", true, true, false, true, 1, true, true, false},
        {kNeuralKohonenLvq, "Neighborhood:", true, false, true, false, 0, false, true, true},
        {kNeuralProbabilistic, "Smoothing:", true, false, true, false, 1, true, false, false},
        {kNeuralGeneralRegression, "Smoothing:", true, true, false, false, 1, true, false, false},
    };
    for (const Case& c : cases) {
        const NeuralSetupEnabling e = neuralSetupEnabling(c.method);
        EXPECT_STREQ(e.rate2Label, c.label) << c.method;
        EXPECT_EQ(e.rate2, c.rate2) << c.method;
        EXPECT_EQ(e.outputs, c.outputs) << c.method;
        EXPECT_EQ(e.categories, c.categories) << c.method;
        EXPECT_EQ(e.hiddenLayers, c.hidden) << c.method;
        // The displayed layer count is fixed by the method only where the field is disabled: 0 for
        // Kohonen, 1 for the probabilistic and regression networks. Where the field is enabled, it
        // is not compared.
        if (!c.hidden) {
            EXPECT_EQ(e.shownHiddenLayers, c.shownHidden) << c.method;
        }
        EXPECT_EQ(e.neuronsPerLayer, c.neurons) << c.method;
        EXPECT_EQ(e.learnRate, c.learnRate) << c.method;
        EXPECT_EQ(e.maxEpochs, c.epochs) << c.method;
    }
}

TEST(NeuralSetupRules, OnlyTheShapeOfTheNetworkAsksForARebuild) {
    NeuralNetForm a;
    NeuralNetForm b = a;
    b.learnRate = 0.9;
    b.learn = 1;
    std::strcpy(b.weightFile, "w.net");
    EXPECT_FALSE(neuralSetupNeedsRebuild(a, b));
    b.neuronsPerLayer = 4;
    EXPECT_TRUE(neuralSetupNeedsRebuild(a, b));
    // Starting again from a leaves the learning method as the only difference, so the neuron count
    // cannot be what triggers the rebuild.
    b = a;
    b.learningMethod = kNeuralProbabilistic;
    EXPECT_TRUE(neuralSetupNeedsRebuild(a, b));
}

TEST(LinearSystemRules, PolynomialChecksCountAfterLeadingZeros) {
    EXPECT_EQ(checkPolynomial({1, 2, 3}, {1, 1}), PolynomialCheck::numeratorTooLong);
    // Three numerator coefficients pass against two here because the leading zeros go first,
    // leaving {1}. The case above has no zeros to drop and fails.
    EXPECT_EQ(checkPolynomial({0, 0, 1}, {1, 1}), PolynomialCheck::ok);
    EXPECT_EQ(checkPolynomial({1}, {}), PolynomialCheck::emptyDenominator);
    EXPECT_EQ(dropLeadingZeros({0, 0, 1}), (std::vector<double>{1}));
    // An all-zero polynomial keeps one zero, so the result is never empty for this input.
    EXPECT_EQ(dropLeadingZeros({0, 0}), (std::vector<double>{0}));
    // The extension is compared without regard to case, so .MAT selects the same method as .mat
    // would.
    EXPECT_EQ(methodForFileName("Plant.MAT"), LinearSpec::matFile);
    EXPECT_EQ(methodForFileName("plant.m"), LinearSpec::mFile);
    // The filter of the current method is listed first.
    EXPECT_EQ(linearSystemFileFilters(LinearSpec::mFile).front(), "Matlab .m file (*.m)");
    EXPECT_EQ(linearSystemFileFilters(LinearSpec::matFile).front(), "Matlab save file (*.mat)");
}

TEST(ParameterFields, AddonNameLabelsAreEightCharacterTexts) {
    // Both conditions are needed: a label containing "name" in either case, and the user function
    // kind. The next two lines each break one of them.
    EXPECT_TRUE(isTextParameter("File NAME", kKindUserFunction));
    EXPECT_FALSE(isTextParameter("File name", kKindGain));
    EXPECT_FALSE(isTextParameter("Gain", kKindUserFunction));
    // The text travels inside the eight bytes of a double, so "ij" is lost. A shorter text, as
    // with "ab" below, comes back without padding.
    const double v = packParameterText("abcdefghij");
    EXPECT_EQ(unpackParameterText(v), "abcdefgh");
    EXPECT_EQ(unpackParameterText(packParameterText("ab")), "ab");
    char bytes[8];
    // Copying the raw bytes shows that the characters lie in reading order in the double. The
    // length 8 is given explicitly because no terminator follows.
    std::memcpy(bytes, &v, 8);
    EXPECT_EQ(std::string(bytes, 8), "abcdefgh");
}

}  // namespace
}  // namespace dvx
