// "Meter Setup": the style (gauge or bar), the window title (the block's
// name) and, for the meter chosen with "Meter #" 1-4, its axis label and
// bounds. Leaving a meter (another number, or OK) stores its fields only
// when the upper bound is above the lower one; otherwise "Upper bound less
// than lower bound!" is shown, the focus goes back to "Upper Bound:" and the
// meter stays selected.
#pragma once

#include <QDialog>
#include <array>

#include "ui/displays/display_setup_edits.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace dvx {
struct Node;
}

namespace dvx::ui {

class MeterSetupDialog : public QDialog {
    Q_OBJECT
public:
    MeterSetupDialog(dvx::Node* block, QWidget* parent = nullptr);
    void accept() override;
    // Cancel: the meters already left keep what was stored for them.
    void reject() override;
    // Selects meter `index` (0-based) as the buttons do; false when the
    // meter being left was refused.
    bool chooseMeter(int index);
    int currentMeter() const { return current_; }

private:
    bool storeCurrent();
    void showCurrent();

    dvx::Node* block_;
    int current_ = 0;
    bool meterLeft_ = false;   // a meter's fields were stored on leaving it
    // The meters' fields as edited so far (stored on OK as one edit).
    std::array<MeterSetupChange::Meter, kMeterSetupMeters> meters_;
    QRadioButton* gauge_;
    QRadioButton* bar_;
    QLineEdit* title_;
    QRadioButton* meterButtons_[4];
    QGroupBox* settings_;
    QLineEdit* label_;
    QLineEdit* upper_;
    QLineEdit* lower_;
};

}  // namespace dvx::ui
