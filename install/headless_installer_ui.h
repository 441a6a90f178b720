// Answers for an installation with nobody at the screen (no display, or
// "--batch"): every dialog takes its default and what it would have shown is
// printed to stderr. Questions that could repeat for ever take the way out
// instead: a disk request is cancelled, a copy error exits, a setup dialog
// that is refused (not enough space) is cancelled on its second showing.
#pragma once

#include <cstdio>

#include "install/installer_ui.h"
#include "install/progress_bar.h"

namespace dvx::install {

class HeadlessInstallerUi : public InstallerUi {
public:
    explicit HeadlessInstallerUi(std::FILE* out = stderr) : out_(out) {}

    bool unattended() const override { return true; }
    void message(const std::string& text, const std::string& caption) override;
    bool confirmAbort(const std::string& text, const std::string& caption) override;
    std::optional<SetupChoice> setupDialog(const SetupChoice& initial) override;
    void openProgress() override {}
    void closeProgress() override {}
    void setProgressRange(int range) override { bar_.setRange(range); }
    void setProgressPosition(int position) override { bar_.setPosition(position); }
    void advanceProgress(int by) override { bar_.advance(by); }
    void setProgressText(ProgressText which, const std::string& text) override;
    std::optional<std::string> diskRequest(const std::string& label, const std::string& path) override;
    CopyErrorChoice copyError(const std::string& text) override;
    OverwriteChoice overwriteQuestion(const std::string& details) override;
    bool abortRequested() override { return false; }

    const ProgressBarState& bar() const { return bar_; }

private:
    std::FILE* out_;
    ProgressBarState bar_;
    int setupShown_ = 0;
};

}  // namespace dvx::install
