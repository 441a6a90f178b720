/*
 * Runs the simulation control window: a click becomes a command number, the buttons are set for
 * that command, and then it goes to sendCommand. The program can report commands through the same
 * notify, so both sources follow one set of rules. The panel keeps no run state of its own; labels
 * and enabling are worked out from runState() and simSettings() when it is shown or told
 * something.
 */
#include "ui/shell/control_panel.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/status_bar.h"
#include "model/util/command_numbers.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"

namespace dvx::ui {

namespace {

// The time the panel shows: the last step's time, as the status bar and the
// run's own refresh show it (the run has already moved one step past it).
double shownTime() {
    const SimSettings& s = simSettings();
    return statusTimeValue(s.startTime, runState().simTime, s.stepSize);
}

// An exact comparison on the raw simTime, not on the stepped-back value that shownTime displays.
// It decides both the label of Go and what a click on Go sends.
bool timeAtStart() { return runState().simTime == simSettings().startTime; }
bool runStopped() { return runState().stopCode != kStopNone; }

}  // namespace

ControlPanel::ControlPanel(QWidget* parent) : QDialog(parent) {
    setObjectName("controlPanel");
    setWindowTitle("Simulation Control");
    setModal(false);
    go_ = new QPushButton("Go", this);
    stop_ = new QPushButton("&Stop", this);
    cont_ = new QPushButton("&Cont", this);
    step_ = new QPushButton("S&tep", this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    for (QPushButton* b : {go_, stop_, cont_, step_}) b->setAutoDefault(false);
    go_->setObjectName("button55");
    stop_->setObjectName("button56");
    cont_->setObjectName("button57");
    step_->setObjectName("button53");
    time_ = new QLabel(this);
    elapsed_ = new QLabel(this);
    time_->setObjectName("field98");
    elapsed_->setObjectName("field99");
    for (QLabel* l : {time_, elapsed_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Keeps room for nine characters plus 8 pixels, so short values do not make the fields
        // narrow.
        l->setMinimumWidth(fontMetrics().horizontalAdvance("0000.0000") + 8);
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(go_, 0, 0);
    grid->addWidget(stop_, 0, 1);
    grid->addWidget(cont_, 1, 0);
    grid->addWidget(step_, 1, 1);
    auto* fields = new QFormLayout;
    fields->addRow("Time:", time_);
    fields->addRow("Seconds:", elapsed_);
    grid->addLayout(fields, 2, 0, 1, 2);
    connect(go_, &QPushButton::clicked, this, [this] { clicked(kCmdGo); });
    connect(stop_, &QPushButton::clicked, this, [this] { clicked(kCmdStop); });
    connect(cont_, &QPushButton::clicked, this, [this] { clicked(kCmdContinue); });
    connect(step_, &QPushButton::clicked, this, [this] { clicked(kCmdSingleStep); });
    showTime(shownTime(), runState().elapsed);
}

QPushButton* ControlPanel::button(int id) const {
    switch (id) {
    case kCmdGo: return go_;
    case kCmdStop: return stop_;
    case kCmdContinue: return cont_;
    case kCmdSingleStep: return step_;
    default: return nullptr;
    }
}

QLabel* ControlPanel::field(int id) const { return id == 98 ? time_ : id == 99 ? elapsed_ : nullptr; }

// Rebuilds the buttons from the run state on showing, which replaces whatever an earlier notify
// left. Step is not touched here or in notify, so it stays enabled.
void ControlPanel::showEvent(QShowEvent* e) {
    const bool active = runState().active;
    stop_->setEnabled(active);
    go_->setEnabled(!active);
    cont_->setEnabled(!active);
    go_->setText(runStopped() ? "Restart" : "Go");
    showTime(shownTime(), runState().elapsed);
    QDialog::showEvent(e);
}

void ControlPanel::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    emit closed();
}

void ControlPanel::notify(int command) {
    if (command == kCmdReset) {
        go_->setText("Go");
        cont_->setEnabled(false);
        return;
    }
    // Other commands, single step among them, leave the buttons as they are.
    if (command != kCmdGo && command != kCmdStop && command != kCmdContinue) return;
    const bool stopped = command == kCmdStop;
    stop_->setEnabled(!stopped);
    go_->setEnabled(stopped);
    go_->setText(timeAtStart() ? "Go" : "Reset");
    // Cont needs both conditions: after a Stop command with stopCode still kStopNone it stays
    // disabled.
    cont_->setEnabled(stopped && runStopped());
}

void ControlPanel::showTime(double time, int seconds) {
    // %g gives six significant digits, so 12.34567 is shown as 12.3457.
    time_->setText(QString::asprintf("%g", time));
    elapsed_->setText(QString::number(seconds));
}

void ControlPanel::clicked(int id) {
    int command = id;
    // With start time 0 and simTime 2.5, Go sends Reset, and notify then labels the button "Go". A
    // later click sends kCmdGo once simTime equals the start time again.
    if (id == kCmdGo && !timeAtStart()) command = kCmdReset;
    // The buttons change before the command is sent, so Stop is already enabled when sendCommand
    // starts a run. An unset sendCommand still leaves the buttons changed.
    notify(command);
    if (sendCommand) sendCommand(command);
}

}  // namespace dvx::ui
