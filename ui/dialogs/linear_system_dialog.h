// "Transfer Function Setup" and "State Space Setup": one dialog, the second
// without the polynomial controls.
#pragma once

#include "app/dialog_rules/linear_system_rules.h"
#include "ui/dialogs/field_dialog.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

enum LinearSystemControl : int {
    kLinPolynomial = 701,
    kLinMatFile,
    kLinMFile,
    kLinGain,
    kLinNumerator,
    kLinDenominator,
    kLinInitial,
    kLinDiscrete,
    kLinSampleTime,
    kLinFile,
    kLinSelect,
    kLinBrowse,
    kLinStates,
    kLinInputs,
    kLinOutputs,
};

class LinearSystemDialog : public FieldDialog {
    Q_OBJECT
public:
    // `stateSpace`: the "State Space Setup" form, without polynomials.
    LinearSystemDialog(Node* block, const LinearSystemForm& form, bool stateSpace,
                       QWidget* parent = nullptr);

protected:
    bool store() override;

private:
    LinearSpec chosenMethod() const;
    void updateEnabling();
    void showCounts();

    Node* block_;
    LinearSystemForm form_;
    bool stateSpace_;
};

}  // namespace dvx::ui
