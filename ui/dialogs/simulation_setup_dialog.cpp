/*
 * Shows the simulation settings, keeps dependent fields enabled or disabled as choices change, and
 * writes the result back. Changes of method, solver or automatic restart all end in
 * updateEnabling(), which works out the state afresh from the controls and not from the stored
 * settings. store() collects the values in a copy and passes it to storeSimulationSetup() together
 * with the caller's settings, which must outlive the dialog.
 */
#include "ui/dialogs/simulation_setup_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_rules/simulation_setup_rules.h"

namespace dvx::ui {

namespace {

// The method buttons in the order the dialog lists them, with their keys.
struct MethodButton {
    // Serves as both the method code and the button's control number, so no translation is needed.
    // The codes must therefore stay clear of the dialog's other control numbers, 101 to 118.
    int method;
    const char* text;
};
// Both the constructor and chosenMethod() walk this table, so a method without a row can be
// neither shown nor picked.
constexpr MethodButton kMethodButtons[] = {
    {kMethodEuler, "&Euler"},
    {kMethodTrapezoidal, "&Trapezoidal"},
    {kMethodRK2, "Runge Kutta &2nd order"},
    {kMethodRK4, "Runge Kutta &4th order"},
    {kMethodAdaptiveRK5, "Adaptive Runge Kutta &5th order"},
    {kMethodBulirschStoer, "Adaptive Bulirsh-Stoer "},
    {kMethodBackwardEuler, "Backward Euler (Stiff)"},
};

}  // namespace

SimulationSetupDialog::SimulationSetupDialog(SimSettings& settings, QWidget* parent)
    : FieldDialog(QStringLiteral("Simulation Setup"), parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);

    auto* range = new QGroupBox(QStringLiteral("Range"), this);
    auto* rangeGrid = new QGridLayout(range);
    addRow(rangeGrid, 0, QStringLiteral("Range &Start:"), numberEdit(kSimStart));
    addRow(rangeGrid, 1, QStringLiteral("Step Si&ze:"), numberEdit(kSimStep));
    addRow(rangeGrid, 2, QStringLiteral("Range En&d:"), numberEdit(kSimEnd));
    left->addWidget(range);

    auto* run = new QGroupBox(QStringLiteral("Run"), this);
    auto* runBox = new QVBoxLayout(run);
    runBox->addWidget(checkBox(kSimRealTime, QStringLiteral("Run in Real Ti&me")));
    runBox->addWidget(checkBox(kSimAutoRestart, QStringLiteral("&Auto Restart")));
    runBox->addWidget(checkBox(kSimRetainState, QStringLiteral("Retain State")));
    auto* seedGrid = new QGridLayout;
    addRow(seedGrid, 0, QStringLiteral("Rand&om Seed:"), numberEdit(kSimRandomSeed));
    runBox->addLayout(seedGrid);
    left->addWidget(run);

    auto* methods = new QGroupBox(QStringLiteral("Integration Method"), this);
    auto* methodBox = new QVBoxLayout(methods);
    for (const MethodButton& m : kMethodButtons) {
        QRadioButton* b = radioButton(m.method, QString::fromUtf8(m.text));
        methodBox->addWidget(b);
        // Changing the method fires this for the button switched off as well as the one switched
        // on; each call recomputes the whole state.
        connect(b, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    }
    left->addWidget(methods);
    left->addStretch(1);

    auto* adaptive = new QGroupBox(QStringLiteral("Adaptive Step"), this);
    auto* adaptiveGrid = new QGridLayout(adaptive);
    addRow(adaptiveGrid, 0, QStringLiteral("Min Step Size:"), numberEdit(kSimMinStep));
    addRow(adaptiveGrid, 1, QStringLiteral("Max Truncation Error:"), numberEdit(kSimMaxError));
    addRow(adaptiveGrid, 2, QStringLiteral("Max Iteration Count:"),
           integerEdit(kSimMaxIterations, 0, 32767));
    right->addWidget(adaptive);

    auto* solver = new QGroupBox(QStringLiteral("Implicit Solver"), this);
    auto* solverBox = new QVBoxLayout(solver);
    auto* solverRow = new QHBoxLayout;
    // Check boxes are used because no solver at all is a valid choice, which a group of radio
    // buttons could not return to once one is picked. The capture is written id = id because C++17
    // does not let a lambda capture a structured binding by name alone.
    for (auto [id, text] : {std::pair{kSimSolverFixedPoint, "&FP"},
                            std::pair{kSimSolverNewton, "&Newton-Raphson"},
                            std::pair{kSimSolverUser, "&User"}}) {
        QCheckBox* b = checkBox(id, QString::fromUtf8(text));
        solverRow->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this, id = id](bool on) { solverTicked(id, on); });
    }
    solverBox->addLayout(solverRow);
    solverBox->addWidget(checkBox(kSimSuppressWarnings, QStringLiteral("Suppress &Converge Warnings")));
    auto* solverGrid = new QGridLayout;
    addRow(solverGrid, 0, QStringLiteral("Max Iteration Count:"),
           integerEdit(kSimSolverIterations, 0, 32767));
    addRow(solverGrid, 1, QStringLiteral("Error Tolerance:"), numberEdit(kSimSolverTolerance));
    addRow(solverGrid, 2, QStringLiteral("&Relaxation:"), numberEdit(kSimRelaxation));
    addRow(solverGrid, 3, QStringLiteral("&Perturbation:"), numberEdit(kSimPerturbation));
    solverBox->addLayout(solverGrid);
    right->addWidget(solver);
    right->addStretch(1);

    connect(static_cast<QCheckBox*>(control(kSimAutoRestart)), &QCheckBox::toggled, this,
            [this] { updateEnabling(); });
    addButtons(layout, QStringLiteral("Setting a simulation range"));

    // Filling starts only after every control exists: ticking a box or button fires the handlers
    // connected above, and these reach controls in both columns.
    setNumber(kSimStart, settings.startTime);
    setNumber(kSimStep, settings.stepSize);
    setNumber(kSimEnd, settings.endTime);
    setChecked(kSimRealTime, settings.runRealTime);
    setChecked(kSimAutoRestart, settings.autoRestart);
    setChecked(kSimRetainState, settings.retainState);
    // The stored method code is used directly as the number of the button to tick.
    setChecked(settings.method, true);
    setNumber(kSimMinStep, settings.minStep);
    setNumber(kSimMaxError, settings.maxTruncationError);
    setText(kSimMaxIterations, QString::number(settings.maxIterations));
    // At most one comparison is true, and kImplicitNone leaves all three boxes clear.
    setChecked(kSimSolverFixedPoint, settings.implicitMethod == kImplicitFixedPoint);
    setChecked(kSimSolverNewton, settings.implicitMethod == kImplicitNewtonRaphson);
    setChecked(kSimSolverUser, settings.implicitMethod == kImplicitUser);
    setChecked(kSimSuppressWarnings, settings.suppressConvergeWarnings);
    setText(kSimSolverIterations, QString::number(settings.implicitMaxIterations));
    setNumber(kSimSolverTolerance, settings.implicitTolerance);
    setNumber(kSimRelaxation, settings.relaxation);
    setNumber(kSimPerturbation, settings.perturbation);
    setNumber(kSimRandomSeed, settings.randomSeed);
    // The toggled signal comes only when a state really changes, so the first enabling is not left
    // to depend on the signals from filling.
    updateEnabling();
    auto* start = static_cast<QLineEdit*>(control(kSimStart));
    start->setFocus();
    start->selectAll();
}

// With no button ticked, the stored method is returned, so a code without a button survives OK
// unchanged.
int SimulationSetupDialog::chosenMethod() const {
    for (const MethodButton& m : kMethodButtons)
        if (isChecked(m.method)) return m.method;
    return settings_.method;
}

int SimulationSetupDialog::chosenSolver() const {
    if (isChecked(kSimSolverFixedPoint)) return kImplicitFixedPoint;
    if (isChecked(kSimSolverNewton)) return kImplicitNewtonRaphson;
    if (isChecked(kSimSolverUser)) return kImplicitUser;
    return kImplicitNone;
}

// Makes the three boxes exclusive while still allowing none. Ticking Newton-Raphson while FP is on
// clears FP, which enters this method again with on false; that inner call skips the loop and only
// updates the enabling. Without the test of on, clearing FP would in turn clear the box just
// ticked.
void SimulationSetupDialog::solverTicked(int id, bool on) {
    if (on)
        for (int other : {kSimSolverFixedPoint, kSimSolverNewton, kSimSolverUser})
            if (other != id) setChecked(other, false);
    updateEnabling();
}

// The rules come from simulationSetupEnabling(), which store() also consults, so the dialog and
// the stored result agree on which fields apply. Perturbation has a flag of its own, apart from
// the other solver fields.
void SimulationSetupDialog::updateEnabling() {
    const SimulationSetupEnabling e =
        simulationSetupEnabling(chosenMethod(), isChecked(kSimAutoRestart), chosenSolver());
    control(kSimRetainState)->setEnabled(e.retainState);
    for (int id : {kSimMinStep, kSimMaxError, kSimMaxIterations}) control(id)->setEnabled(e.adaptiveLimits);
    for (int id : {kSimSuppressWarnings, kSimSolverIterations, kSimSolverTolerance, kSimRelaxation})
        control(id)->setEnabled(e.solverSettings);
    control(kSimPerturbation)->setEnabled(e.perturbation);
}

bool SimulationSetupDialog::store() {
    // Starting from a copy means a value not taken from the controls keeps its old setting, and
    // the caller's settings stay untouched while the fields are being read.
    SimSettings form = settings_;
    // Dereferencing requires the field to hold a number. The range fields and the random seed are
    // never disabled by updateEnabling().
    form.startTime = *number(kSimStart);
    form.stepSize = *number(kSimStep);
    form.endTime = *number(kSimEnd);
    form.runRealTime = isChecked(kSimRealTime);
    form.autoRestart = isChecked(kSimAutoRestart);
    form.retainState = isChecked(kSimRetainState);
    form.method = chosenMethod();
    form.implicitMethod = chosenSolver();
    const SimulationSetupEnabling e =
        simulationSetupEnabling(form.method, form.autoRestart, form.implicitMethod);
    // Every field is stored; a disabled field that no longer holds a number
    // (typed into before its method was changed) keeps the old value.
    form.minStep = numberOr(kSimMinStep, form.minStep);
    form.maxTruncationError = numberOr(kSimMaxError, form.maxTruncationError);
    // The count passes through a double, which holds every value of the field's range, 0 to 32767,
    // exactly.
    form.maxIterations = static_cast<int>(numberOr(kSimMaxIterations, form.maxIterations));
    form.suppressConvergeWarnings = isChecked(kSimSuppressWarnings);
    form.implicitMaxIterations =
        static_cast<int>(numberOr(kSimSolverIterations, form.implicitMaxIterations));
    form.implicitTolerance = numberOr(kSimSolverTolerance, form.implicitTolerance);
    // Relaxation and perturbation are read only while their fields apply. Otherwise the copy keeps
    // the old value, even if the disabled field shows another valid number.
    if (e.solverSettings) form.relaxation = *number(kSimRelaxation);
    if (e.perturbation) form.perturbation = *number(kSimPerturbation);
    form.randomSeed = *number(kSimRandomSeed);
    storeSimulationSetup(form, settings_);
    return true;
}

}  // namespace dvx::ui
