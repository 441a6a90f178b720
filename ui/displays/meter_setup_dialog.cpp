/*
 * Edits a meter block's style, title, labels and bounds through one set of fields that its meters
 * share. The constructor copies the record into meters_, showCurrent fills the fields from entry
 * current_, and storeCurrent checks them and writes them back to that entry. Both chooseMeter and
 * accept go through storeCurrent first, so refused bounds keep the meter selected and the dialog
 * open. Nothing here writes the record directly: accept, and reject once a meter has been left,
 * pass the working copy to applyNew as one MeterSetupChange.
 */
#include "ui/displays/meter_setup_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "blocks/meter_record.h"
#include "model/blocks.h"
#include "model/node.h"
#include "model/util/host.h"
#include "ui/displays/display_setup_edits.h"
#include "ui/displays/plot_setup_dialog.h"

namespace dvx::ui {

namespace {
constexpr int kTitleCapacity = 64;
constexpr const char* kBoundsMessage = "Upper bound less than lower bound!";
}  // namespace

MeterSetupDialog::MeterSetupDialog(Node* block, QWidget* parent) : QDialog(parent), block_(block) {
    setWindowTitle("Meter Setup");
    setObjectName("meterDlgRes");
    const MeterRecord* r = meterRecord(block);
    if (r)
        for (int i = 0; i < kMeterSetupMeters; ++i)
            meters_[i] = {r->meters[i].label, r->meters[i].lower, r->meters[i].upper};
    gauge_ = new QRadioButton("Gauge", this);
    gauge_->setObjectName("gauge");
    bar_ = new QRadioButton("Bar", this);
    bar_->setObjectName("bar");
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(gauge_);
    styleRow->addWidget(bar_);
    title_ = new QLineEdit(QString::fromLatin1(meterTitle(block)), this);
    title_->setObjectName("windowTitle");
    title_->setMaxLength(kTitleCapacity - 1);
    auto* numberRow = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // With two meters, buttons 3 and 4 are disabled; with six, the dialog still offers only the
    // first four.
    const int shown = std::min(4, meterCount(block));
    for (int i = 0; i < 4; ++i) {
        meterButtons_[i] = new QRadioButton(QString::number(i + 1), this);
        meterButtons_[i]->setObjectName(QStringLiteral("meter%1").arg(i + 1));
        meterButtons_[i]->setEnabled(i < shown);
        group->addButton(meterButtons_[i], i);
        numberRow->addWidget(meterButtons_[i]);
    }
    meterButtons_[0]->setChecked(true);
    // The ids are the 0-based indices given to addButton. idClicked follows a click but not
    // setChecked, so the setChecked calls in chooseMeter and storeCurrent do not lead back here.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { chooseMeter(id); });
    settings_ = new QGroupBox(this);
    label_ = new QLineEdit(settings_);
    label_->setObjectName("axisLabel");
    label_->setMaxLength(kMeterLabelCapacity - 1);
    upper_ = new QLineEdit(settings_);
    upper_->setObjectName("upperBound");
    lower_ = new QLineEdit(settings_);
    lower_->setObjectName("lowerBound");
    auto* form = new QFormLayout(settings_);
    form->addRow("Axis Label:", label_);
    form->addRow("Upper Bound:", upper_);
    form->addRow("Lower Bound:", lower_);
    auto* top = new QFormLayout;
    top->addRow(styleRow);
    top->addRow("Window Title", title_);
    top->addRow("Meter #", numberRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MeterSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(settings_);
    v->addWidget(buttons);
    (r && r->style == kMeterBar ? bar_ : gauge_)->setChecked(true);
    showCurrent();
}

void MeterSetupDialog::showCurrent() {
    settings_->setTitle(QStringLiteral("Settings for Meter-%1").arg(current_ + 1));
    if (!meterRecord(block_)) return;
    const MeterSetupChange::Meter& m = meters_[current_];
    label_->setText(QString::fromLatin1(m.label.c_str()));
    upper_->setText(fieldText(m.upper));
    lower_->setText(fieldText(m.lower));
}

bool MeterSetupDialog::storeCurrent() {
    // Without a record there is nothing to check, and returning true lets OK close the dialog.
    if (!meterRecord(block_)) return true;
    const double upper = fieldNumber(upper_->text()), lower = fieldNumber(lower_->text());
    // The negated test also refuses equal bounds and a NaN. Two empty fields both read as 0, so
    // they are refused too.
    if (!(upper > lower)) {
        host().messageBox(kBoundsMessage, DVX_MB_OK | DVX_MB_ICONEXCLAMATION);
        upper_->setFocus();
        upper_->selectAll();
        // A click has already checked the new button by now; checking the current one again makes
        // the exclusive group drop it, so the buttons agree with current_.
        meterButtons_[current_]->setChecked(true);
        return false;
    }
    MeterSetupChange::Meter& m = meters_[current_];
    m.upper = upper;
    m.lower = lower;
    m.label = label_->text().toLatin1().left(kMeterLabelCapacity - 1).toStdString();
    return true;
}

bool MeterSetupDialog::chooseMeter(int index) {
    if (index == current_) return true;
    if (!storeCurrent()) return false;
    // Set only after storeCurrent succeeded, so reject knows that meters_ holds edits worth
    // applying.
    meterLeft_ = true;
    current_ = index;
    // A click has done this already; it matters when chooseMeter is called from code. The index
    // must be 0 to 3.
    meterButtons_[index]->setChecked(true);
    showCurrent();
    return true;
}

void MeterSetupDialog::accept() {
    if (!storeCurrent()) return;
    applyNew<MeterSetupChange>(block_, bar_->isChecked(),
                               title_->text().toLatin1().left(kTitleCapacity - 1).toStdString(), meters_);
    QDialog::accept();
}

void MeterSetupDialog::reject() {
    // The style is taken from the record and no title is passed, so changes to those two are
    // dropped on Cancel, as are the fields of the meter still on display.
    if (meterLeft_) {
        const MeterRecord* r = meterRecord(block_);
        applyNew<MeterSetupChange>(block_, r && r->style == kMeterBar, std::nullopt, meters_);
    }
    QDialog::reject();
}

}  // namespace dvx::ui
