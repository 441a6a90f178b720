/*
 * Shows the preference switches as check boxes with the auto-connect radius below them, and
 * carries the answers back into the shared view settings. The constructor copies the current
 * settings into the controls, and nothing is changed until apply() runs, which
 * runPreferencesDialog() calls after OK alone.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "files/preference_settings.h"
#include "ui/canvas/view_settings.h"
#include "ui/shell/appearance_dialogs.h"

namespace dvx::ui {

namespace {

// The box is a child of the dialog, so Qt deletes it along with its parent. Its signals end exec()
// with Accepted or Rejected.
QDialogButtonBox* okCancel(QDialog* d) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

}  // namespace

// ---- Preferences ------------------------------------------------------------

namespace {

// The check-box texts in bit order ("" for bit 7, which has no control).
const char* const kSwitchLabels[kPreferenceSwitchCount] = {
    "Show Horizontal Scroll Bar", "Show Vertical Scroll Bar", "Color Compound Blocks",
    "High Precision Display",     "View Block Parameters",    "Color Display",
    "Snap to Grid",               "",                         "Box Wire Labels",
};

}  // namespace

const char* preferenceLabel(int bit) { return bit >= 0 && bit < kPreferenceSwitchCount ? kSwitchLabels[bit] : ""; }

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PREFERENCES");
    setWindowTitle("Preferences");
    const ViewSettings& current = viewSettings();
    auto* layout = new QVBoxLayout(this);
    for (int bit = 0; bit < kPreferenceSwitchCount; ++bit) {
        // A switch with an empty label gets no box. apply() takes a null entry in boxes_ to mean
        // exactly that.
        if (*kSwitchLabels[bit] == '\0') continue;
        boxes_[bit] = new QCheckBox(kSwitchLabels[bit], this);
        boxes_[bit]->setObjectName(QString("switch%1").arg(bit));
        boxes_[bit]->setChecked(current.has(1u << bit));
        layout->addWidget(boxes_[bit]);
    }
    radius_ = new QLineEdit(QString::number(current.cxRadius, 'g', 6), this);
    radius_->setObjectName("cxRadius");
    auto* validator = new QDoubleValidator(0.0, 100.0, 6, radius_);
    // The C locale makes the point the decimal sign on any system, matching QString::number()
    // above and the parsing in apply().
    validator->setLocale(QLocale::c());
    radius_->setValidator(validator);
    auto* form = new QFormLayout;
    form->addRow("Auto Connect Radius:", radius_);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// Starting from the current flags preserves bits that have no box: with flags 163 (bits 0, 1, 5
// and 7), clearing the first box gives 162 and bit 7 survives.
bool PreferencesDialog::apply() {
    ViewSettings& settings = viewSettings();
    std::uint32_t flags = settings.stateFlags;
    for (int bit = 0; bit < kPreferenceSwitchCount; ++bit) {
        if (!boxes_[bit]) continue;
        if (boxes_[bit]->isChecked()) flags |= 1u << bit;
        else flags &= ~(1u << bit);
    }
    double radius = settings.cxRadius;
    bool ok = false;
    const double typed = QLocale::c().toDouble(radius_->text(), &ok);
    // Text that is no number, or a negative one, leaves the former radius in force.
    if (ok && typed >= 0) radius = typed;
    // The comparison has to come before the assignments below, which would make both sides equal.
    const bool changed = flags != settings.stateFlags || radius != settings.cxRadius;
    settings.stateFlags = flags;
    settings.cxRadius = radius;
    savePreferenceSettings({flags, radius});
    applyCaptionSwitches();
    return changed;
}

// False means cancelled or unchanged, so the caller can skip redrawing.
bool runPreferencesDialog(QWidget* parent) {
    PreferencesDialog d(parent);
    if (d.exec() != QDialog::Accepted) return false;
    return d.apply();
}

}  // namespace dvx::ui
