/*
 * Carries out the File menu's work on the current diagram through hooks, the view and the shared
 * shell state. A command asks its questions first, then calls the hooks, and updates the shell
 * state, history and title once the outcome is known. Opening and restoring both go through
 * newDiagram(), so the diagram in hand is gone before the new one is read, and a failed read ends
 * in an empty diagram. The saving paths meet in saveDiagramAs(), which writes the file. The read
 * and write hooks must be filled before these commands can succeed.
 */
#include "app/diagram_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/command_table.h"
#include "app/disk_change_check.h"
#include "app/recent_files.h"
#include "engine/sim_settings.h"
#include "files/recovery_copies.h"
#include "model/history.h"
#include "model/edits/diagram_edit.h"
#include "model/run_guard.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/file_check.h"
#include "model/util/host.h"
#include "model/util/view.h"

namespace dvx {

namespace fs = std::filesystem;

namespace {

// The record is a function-local static, built at the first call, so a module may fill its hooks
// at any point of start-up.
DiagramHooks& hooksRecord() {
    static DiagramHooks h;
    return h;
}

void showMessage(const std::string& text) { host().messageBox(text.c_str(), DVX_MB_OK); }

std::string withDiagramExtension(const std::string& name) {
    if (extensionDot(name) != std::string::npos) return name;
    return name + kDiagramExtension;
}

// Resolves against the working directory of the moment, so callers call it before
// changeDirectory(). Normalising is purely textual ("a/../b" becomes "b"); the file need not
// exist. When the system gives no absolute path the name goes on as typed.
fs::path absolutePath(const std::string& name) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(name), ec);
    if (ec) return fs::path(name);
    return path.lexically_normal();
}

// Reports failure by its result and does not throw; when it fails the working directory stays
// where it was.
bool changeDirectory(const fs::path& folder) {
    std::error_code ec;
    fs::current_path(folder, ec);
    return !ec;
}

bool readFile(const std::string& path, bool add) {
    const DiagramHooks& h = diagramHooks();
    if (!h.read) return false;
    host().setWaitCursor(true);
    const bool ok = h.read(path, add);
    host().setWaitCursor(false);
    return ok;
}

// The file's read-only attribute: no write permission bit at all (which
// holds even for the superuser), or no write access for this user.
bool isReadOnlyFile(const std::string& path) {
    struct stat info {};
    // A file that can't be examined, such as one that does not exist, counts as writable here; the
    // read or write itself then reports the trouble.
    if (::stat(path.c_str(), &info) != 0) return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

// A new or opened diagram starts a new edit history (only where someone
// edits: a batch run records nothing).
void restartHistory() {
    if (shellState().windowSession) {
        startHistory();
    } else {
        stopHistory();
    }
}

// Everything New does after the question.
void clearToNewDiagram() {
    // Asks nothing, so callers must have settled unsaved changes before. It also serves as the
    // clean-up after a failed read, where a half-filled diagram has to go.
    DiagramHooks& h = diagramHooks();
    ShellState& shell = shellState();
    shell.diagramReadOnly = false;
    shell.diagramRecovered = false;
    view().resetScroll();
    if (h.clearDiagram) h.clearDiagram();
    resetSimSettingsForNew();   // also switches auto-restart off; keeps the method
    if (h.resetSimulationTime) h.resetSimulationTime();
    // Cleared after the hooks have run, so that whatever deleting the blocks did to the flag does
    // not leave an empty diagram marked modified.
    shell.diagramModified = false;
    shell.currentFileName = kDefaultDiagramName;
    forgetDiagramFile();
    removeRecoveryCopy();
    stampDiagramFile();
    restartHistory();
    updateTitle();
    // Relies on the status field numbers from kStatusBlocks to kStatusMethod being consecutive.
    for (int kind = kStatusBlocks; kind <= kStatusMethod; ++kind) updateStatusField(kind);
}

// Having no file is told by the name alone: opening and saving store a full path, New stores the
// default name.
bool isUnnamed() { return currentFileName() == kDefaultDiagramName; }

enum class ChangedFileChoice { overwrite, saveAs, cancel };

// The question before writing over a file that someone else has saved since
// this diagram was read or written. The answer a batch run gets (No) leads
// to the Save As dialog, which a run without a display cancels: nothing is
// overwritten without a Yes.
ChangedFileChoice askAboutChangedFile(const std::string& path) {
    const std::string question = "The file " + path +
                                 " has been changed on disk since it was opened or last saved.\n"
                                 "Yes: overwrite it with this diagram.\n"
                                 "No: save this diagram under another name.\n"
                                 "Cancel: do not save.";
    // An answer other than Yes or No, a closed box included, counts as Cancel, so nothing is
    // written.
    switch (host().messageBox(question.c_str(), DVX_MB_YESNOCANCEL | DVX_MB_ICONEXCLAMATION)) {
    case DVX_IDYES: return ChangedFileChoice::overwrite;
    case DVX_IDNO: return ChangedFileChoice::saveAs;
    default: return ChangedFileChoice::cancel;
    }
}

}  // namespace

DiagramHooks& diagramHooks() { return hooksRecord(); }

// Assigns a fresh record in place, so references obtained earlier from diagramHooks() stay valid
// but now see empty hooks.
void resetDiagramHooksForTests() { hooksRecord() = DiagramHooks{}; }

bool confirmDiscardChanges() {
    if (!diagramModified()) return true;
    const std::string question = "Save changes to " + currentFileName() + "?";
    switch (host().messageBox(question.c_str(), DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION)) {
    // The result of the save is passed on: when the user cancels the Save As dialog or the write
    // fails, the caller must not discard the diagram.
    case DVX_IDYES: return saveDiagram();
    case DVX_IDNO: return true;
    default: return false;
    }
}

bool newDiagram() {
    // Comes before the question, so that nobody is asked to save for a command that is refused
    // anyway.
    if (refuseWhileRunning()) return false;
    if (!confirmDiscardChanges()) return false;
    clearToNewDiagram();
    return true;
}

bool openDiagramFile(const std::string& name, bool readOnlyChosen, bool remember) {
    const std::string typed = withDiagramExtension(name);
    // Made absolute before the directory changes. From /w, "sub/a" becomes /w/sub/a.dvx; resolved
    // after the move to /w/sub it would point at /w/sub/sub/a.dvx.
    const fs::path path = absolutePath(typed);
    // A folder by the diagram's name is refused before the diagram in
    // hand is given up.
    if (isFolderPath(path.string())) {
        showMessage("Can't open " + typed + ": " + folderInsteadOfFileReason());
        return false;
    }
    // The point of no return: once this succeeds the old diagram is deleted, whatever becomes of
    // the read.
    if (!newDiagram()) return false;
    const fs::path folder = path.parent_path();
    changeDirectory(folder);
    ShellState& shell = shellState();
    const bool read = readFile(path.string(), false);
    const DiagramHooks& h = diagramHooks();
    // The damage is asked for only after a successful read; without the hook the file counts as
    // undamaged.
    const ReadDamage damage = read && h.lastReadDamage ? h.lastReadDamage() : ReadDamage::none;
    // An incomplete file is refused only when the program exits after the run. In a window session
    // it opens and is marked recovered below, as is a merely damaged one.
    if (!read || (damage == ReadDamage::incomplete && (shell.startupFlags & kExitAfterRun))) {
        showMessage("Can't open " + typed);
        // No half-read diagram stays behind.
        clearToNewDiagram();
        return false;
    }
    // Set after the read, over the values clearToNewDiagram() left and over anything the reader
    // did to the modified flag.
    shell.diagramModified = false;
    shell.diagramReadOnly = readOnlyChosen || isReadOnlyFile(path.string());
    shell.diagramRecovered = damage != ReadDamage::none;
    shell.currentFileName = path.string();
    shell.currentDirectory = folder.string();
    rememberDiagramFile(path.string());
    stampDiagramFile();
    // newDiagram() has already restarted the history for the empty diagram; the second restart
    // makes it begin with the diagram just read.
    restartHistory();
    updateTitle();
    if (remember && shell.windowSession && !shell.diagramRecovered) addRecentFile(path.string());
    return true;
}

namespace {
// Add: the blocks of another diagram file join this one.
class AddDiagramFile : public DiagramEdit {
public:
    explicit AddDiagramFile(const std::string& name) : file(name) { record = Record::name; }
    const char* name() const override { return "Add"; }
    bool apply() override;
    const std::string file;
};
}  // namespace

bool addDiagramFile(const std::string& name) { return applyNew<AddDiagramFile>(name); }

// Unlike opening, adding keeps the current file name and leaves the working directory as it was.
bool AddDiagramFile::apply() {
    const std::string& name = file;
    const std::string typed = withDiagramExtension(name);
    const fs::path path = absolutePath(typed);
    if (isFolderPath(path.string())) {
        showMessage("Can't open " + typed + ": " + folderInsteadOfFileReason());
        return false;
    }
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    changeDirectory(path.parent_path());
    const bool ok = readFile(path.string(), true);
    // Goes back only when the previous directory could be determined; otherwise `previous` holds
    // nothing to return to.
    if (!ec) changeDirectory(previous);
    // Even a failed merge may have added blocks.
    setDiagramModified(true);
    // The local `name` hides the method name(), hence the explicit this->.
    nameEdit(this->name());
    if (!ok) showMessage("Can't open " + typed);
    return ok;
}

bool saveDiagramAs(const std::string& name) {
    const std::string path = absolutePath(withDiagramExtension(name)).string();
    const DiagramHooks& h = diagramHooks();
    if (!h.write) {
        showMessage("Can not create " + path);
        return false;
    }
    if (changedOnDiskSinceKnown(path)) {
        switch (askAboutChangedFile(path)) {
        case ChangedFileChoice::overwrite: break;
        case ChangedFileChoice::saveAs: {
            const std::string chosen = view().chooseFileToSave(currentFileName());
            // The new name goes through the whole function again, so it gets its own check for a
            // changed file. An empty choice means the dialog was cancelled.
            return !chosen.empty() && saveDiagramAs(chosen);
        }
        case ChangedFileChoice::cancel: return false;
        }
    }
    // Nothing is updated before the write has succeeded: after a failure the diagram keeps its old
    // name and still counts as modified.
    if (!h.write(path)) return false;
    rememberDiagramFile(path);
    ShellState& shell = shellState();
    shell.currentFileName = path;
    shell.diagramReadOnly = false;
    shell.diagramRecovered = false;
    shell.diagramModified = false;
    markHistorySaved();
    // Removed only now that the diagram is in its file; removed earlier, a failed write would
    // leave neither.
    removeRecoveryCopy();
    stampDiagramFile();
    updateTitle();
    return true;
}

// A restored recovery copy whose file was changed since the copy's diagram
// was read: "Yes" overwrites it, "No" asks for another name. False for
// Cancel.
bool confirmOverwriteChangedFile(bool& chooseName) {
    const DiagramFileStamp& stamp = diagramFileStamp();
    chooseName = false;
    // Only a diagram restored from a recovery copy and still bearing the restored name gets this
    // question.
    if (!stamp.fromRecovery || stamp.path != currentFileName()) return true;
    // Any difference counts, an older time too, as when the file was replaced by an earlier copy.
    if (fileModificationTime(stamp.path) == stamp.modified) return true;
    const std::string question =
        currentFileName() + " has changed since the recovered diagram was last saved. Overwrite it?";
    switch (host().messageBox(question.c_str(), DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION)) {
    case DVX_IDYES: return true;
    // Returns true as well, so the caller must look at chooseName before it writes.
    case DVX_IDNO: chooseName = true; return true;
    default: return false;
    }
}

bool restoreRecoveryCopy(const std::string& copyPath, const std::string& diagramName,
                         std::int64_t fileModifiedAt) {
    if (!newDiagram()) return false;
    if (!readFile(copyPath, false)) {
        showMessage("Can't open " + copyPath);
        clearToNewDiagram();
        return false;
    }
    ShellState& shell = shellState();
    const fs::path folder = fs::path(diagramName).parent_path();
    // If the diagram's folder is gone, or the name has none, the working directory and its record
    // stay as they are.
    if (!folder.empty() && changeDirectory(folder)) shell.currentDirectory = folder.string();
    shell.currentFileName = diagramName;
    restartHistory();
    markHistoryUnsaved();
    shell.diagramModified = true;
    // The stamp takes the time that came with the copy, not the file's present one. With 500
    // handed in and the file now at 700, confirmOverwriteChangedFile() sees the difference and
    // asks.
    DiagramFileStamp& stamp = diagramFileStamp();
    stamp.path = diagramName;
    stamp.modified = fileModifiedAt;
    stamp.fromRecovery = true;
    std::error_code ec;
    // The copy goes only after it was read; after a failed read it is still there. Errors in
    // removing are ignored, since the diagram is already restored.
    fs::remove(copyPath, ec);
    fs::path info(copyPath);
    fs::remove(info.replace_extension(".info"), ec);
    updateTitle();
    return true;
}

bool saveDiagram() {
    ShellState& shell = shellState();
    bool chooseName = false;
    if (!confirmOverwriteChangedFile(chooseName)) return false;
    if (chooseName) {
        const std::string chosen = view().chooseFileToSave(currentFileName());
        if (chosen.empty()) return false;
        return saveDiagramAs(chosen);
    }
    // A restored copy passes here, since its recovered flag is off, and is written under its own
    // name.
    if (isUnnamed() || shell.diagramReadOnly || shell.diagramRecovered) {
        const std::string chosen = view().chooseFileToSave(currentFileName());
        if (chosen.empty()) return false;
        return saveDiagramAs(chosen);
    }
    return saveDiagramAs(currentFileName());
}

void openRecentFile(int k) {
    // Holds its own string, so the path stays good while addRecentFile() changes the list.
    const std::string path = recentFileEntry(k);
    if (path.empty()) return;
    addRecentFile(path);
    openDiagramFile(path);
}

bool exitProgram() {
    if (runIsActive()) return false;
    if (!confirmDiscardChanges()) return false;
    closeMainWindow();
    return true;
}

// Asks nothing about unsaved changes; exitProgram() does that before it calls this.
void closeMainWindow() {
    ShellState& shell = shellState();
    if (shell.quitRequested) return;
    const DiagramHooks& h = diagramHooks();
    if (h.clearDiagram) h.clearDiagram();
    removeRecoveryCopy();
    if (h.onDestroy) h.onDestroy();
    view().mainWindowClosing();
    shell.quitRequested = true;
}

void registerDiagramCommands() {
    registerCommand(kCmdNew, [] { newDiagram(); });
    registerCommand(kCmdOpen, [] {
        bool readOnly = false;
        const std::string chosen = view().chooseFileToOpen("Open File", &readOnly);
        if (!chosen.empty()) openDiagramFile(chosen, readOnly);
    });
    registerCommand(kCmdAdd, [] {
        // No read-only choice is taken: the added file does not become the current one.
        const std::string chosen = view().chooseFileToOpen("Add File", nullptr);
        if (!chosen.empty()) addDiagramFile(chosen);
    });
    registerCommand(kCmdSave, [] { saveDiagram(); });
    registerCommand(kCmdSaveAs, [] {
        const std::string chosen = view().chooseFileToSave(currentFileName());
        if (!chosen.empty()) saveDiagramAs(chosen);
    });
    registerCommand(kCmdExit, [] { exitProgram(); });
    // The handler turns the command number into an entry index: command 92 opens entry 2.
    registerCommandRange(kCmdFirstRecentFile, kCmdLastRecentFile,
                         [](int command) { openRecentFile(command - kCmdFirstRecentFile); });
}

}  // namespace dvx
