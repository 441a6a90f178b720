// The modeless "Simulation Control" panel: Go (55, labelled "Go", "Reset"
// or "Restart"), "&Stop" (56), "&Cont" (57) and "S&tep" (53), the
// simulation time (field 98) and the elapsed real seconds (field 99).
//
// Enabling follows the commands the panel is told about, from its own
// buttons or from the program (run start 55, run end 56, reset 58):
//   opened   Stop only while a run is active, Go and Cont only while idle;
//            Go reads "Restart" when the last run was stopped
//   55/56/57 Stop enabled unless the command was 56; Go enabled only after
//            56, labelled "Reset" when the time differs from the start
//            time, else "Go"; Cont enabled only after 56 with the run
//            stopped
//   58       Go labelled "Go", Cont disabled
// A Go click while the time differs from the start time is sent as Reset
// (58). Clicks go to the command table.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace dvx::ui {

class ControlPanel : public QDialog {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent = nullptr);

    // The panel is told a command (fromProgram: run start/end/reset, not a click).
    void notify(int command);
    // Fields 98 and 99.
    void showTime(double time, int seconds);

    // Where button clicks go (the shell's command dispatch).
    std::function<void(int command)> sendCommand;

    QPushButton* button(int id) const;
    QLabel* field(int id) const;

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;

signals:
    void closed();

private:
    void clicked(int id);

    QPushButton* go_;
    QPushButton* stop_;
    QPushButton* cont_;
    QPushButton* step_;
    QLabel* time_;
    QLabel* elapsed_;
};

}  // namespace dvx::ui
