// The installer's dialogs in Qt Widgets: the setup dialog, the progress
// window with its bar, the disk request, the copy error dialog and the
// overwrite question. Every dialog is centred horizontally with its middle
// at one third of the screen height. Texts that name a section and key of the
// setup script show that key's value.
#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>

#include "install/installer_ui.h"
#include "install/progress_bar.h"
#include "install/setup_script.h"

class QLabel;
class QPlainTextEdit;

namespace dvx::install {

// The "PRO" bar: a black frame, the filled part and the centred percentage
// drawn in two colours.
class ProgressBarWidget : public QWidget {
public:
    explicit ProgressBarWidget(QWidget* parent = nullptr);
    ProgressBarState& state() { return state_; }
    void setTwoColourDisplay(bool twoColours) { twoColours_ = twoColours; }
    QSize sizeHint() const override { return {320, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ProgressBarState state_;
    bool twoColours_ = false;
};

class ProgressWindow;

class QtInstallerUi : public InstallerUi {
public:
    QtInstallerUi();
    ~QtInstallerUi() override;

    void scriptLoaded(const SetupScript& script) override { script_ = &script; }

    void message(const std::string& text, const std::string& caption) override;
    bool confirmAbort(const std::string& text, const std::string& caption) override;
    std::optional<SetupChoice> setupDialog(const SetupChoice& initial) override;
    void openProgress() override;
    void closeProgress() override;
    void setProgressRange(int range) override;
    void setProgressPosition(int position) override;
    void advanceProgress(int by) override;
    void setProgressText(ProgressText which, const std::string& text) override;
    std::optional<std::string> diskRequest(const std::string& label, const std::string& path) override;
    CopyErrorChoice copyError(const std::string& text) override;
    OverwriteChoice overwriteQuestion(const std::string& details) override;
    bool abortRequested() override;

    // The progress window while it is open (null otherwise).
    QWidget* progressWindow() const;

private:
    QString text(const char* resourceText, const char* fallback = nullptr) const;

    const SetupScript* script_ = nullptr;
    std::unique_ptr<ProgressWindow> progress_;
    bool abortConfirmed_ = false;
};

// Places a window centred horizontally with its middle at a third of the
// screen's height.
void placeAtThirdOfScreen(QWidget* w);

}  // namespace dvx::install
