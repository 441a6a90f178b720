// "Simulation Setup": the range, method, adaptive limits, implicit solver
// and random seed of the simulation settings.
#pragma once

#include "engine/sim_settings.h"
#include "ui/dialogs/field_dialog.h"

namespace dvx::ui {

// Control numbers of the dialog.
enum SimulationSetupControl : int {
    kSimStart = 101,
    kSimStep,
    kSimEnd,
    kSimRealTime,
    kSimAutoRestart,
    kSimRetainState,
    kSimMinStep,
    kSimMaxError,
    kSimMaxIterations,
    kSimSolverFixedPoint,
    kSimSolverNewton,
    kSimSolverUser,
    kSimSuppressWarnings,
    kSimSolverIterations,
    kSimSolverTolerance,
    kSimRelaxation,
    kSimPerturbation,
    kSimRandomSeed,
    // The method buttons carry the method codes 170..176.
};

class SimulationSetupDialog : public FieldDialog {
    Q_OBJECT
public:
    SimulationSetupDialog(SimSettings& settings, QWidget* parent = nullptr);

protected:
    bool store() override;

private:
    void updateEnabling();
    int chosenMethod() const;
    int chosenSolver() const;
    void solverTicked(int id, bool on);

    SimSettings& settings_;
};

}  // namespace dvx::ui
