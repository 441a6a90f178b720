// What the installer asks of the person at the screen. The Qt dialogs
// (qt_installer_ui) and the headless answers (headless_installer_ui) both
// implement it; the installation logic knows only this interface.
#pragma once

#include <optional>
#include <string>

namespace dvx::install {

class SetupScript;

struct SetupChoice {
    std::string destination;
    bool askBeforeOverwriting = true;
};

enum class CopyErrorChoice { Retry, Ignore, Exit };
enum class OverwriteChoice { Yes, YesToAll, No };

// Text fields of the progress window.
enum class ProgressText { Action = 4001, File = 4002, Description = 4003 };

class InstallerUi {
public:
    virtual ~InstallerUi() = default;

    // The setup script has been loaded: dialog texts that name one of its
    // sections and keys show that key's value from now on.
    virtual void scriptLoaded(const SetupScript& script) { (void)script; }

    // True when nobody watches the installation: its answers are defaults.
    virtual bool unattended() const { return false; }

    // A message box captioned `caption` with OK.
    virtual void message(const std::string& text, const std::string& caption) = 0;

    // The abort question (Yes/No, No preselected). True for Yes.
    virtual bool confirmAbort(const std::string& text, const std::string& caption) = 0;

    // The setup dialog; nullopt when the person chose Cancel.
    virtual std::optional<SetupChoice> setupDialog(const SetupChoice& initial) = 0;

    virtual void openProgress() = 0;
    virtual void closeProgress() = 0;
    virtual void setProgressRange(int range) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void advanceProgress(int by) = 0;
    virtual void setProgressText(ProgressText which, const std::string& text) = 0;

    // The disk request: the disk's label and its directory, editable.
    // Returns the (edited) directory on OK, nullopt on Cancel.
    virtual std::optional<std::string> diskRequest(const std::string& label, const std::string& path) = 0;

    virtual CopyErrorChoice copyError(const std::string& text) = 0;
    virtual OverwriteChoice overwriteQuestion(const std::string& details) = 0;

    // Handles pending input. Returns true once the person has asked to
    // abort (F3 or Cancel) and confirmed it.
    virtual bool abortRequested() = 0;
};

}  // namespace dvx::install
