// The current diagram as a document, and the session flags: file name,
// modified and read-only flags, start-up flags and view flags. The model
// marks the diagram modified as it is edited; the shell observes the flag
// (Save, the unsaved-changes question) and owns the rest. Other modules
// derive file names here and refresh the title or a status bar field.
#pragma once

#include <string>

namespace dvx {

// Start-up flag bits (set only by the command line).
enum StartupFlag : unsigned {
    kStartMinimized = 1u << 1,    // -i
    kStartRun = 1u << 2,          // -r, -re: post Go once the loop starts
    kNoEndMessage = 1u << 3,      // -ne, -re: suppress the end-of-run box
    kExitAfterRun = 1u << 4,      // -re: post Exit when a run ends
    kOptimizeRun = 1u << 5,       // --optimize (with -re): Go optimizes
};

// View flag bits.
enum ViewFlag : unsigned {
    kViewPresentation = 1u << 0,
    kViewStatusBar = 1u << 1,
};

// Status bar field kinds.
enum StatusField : int {
    kStatusBlocks = 0,
    kStatusRange = 1,
    kStatusStep = 2,
    kStatusTime = 3,
    kStatusMethod = 4,
};

// The file name limit of the original 16-bit program. On Linux the shell
// keeps full paths, which are longer; the constant stays for the dialogs.
constexpr int kMaxFileName = 64;
constexpr const char* kDefaultDiagramName = "Diagram1";
constexpr const char* kDiagramExtension = ".dvx";

struct ShellState {
    unsigned startupFlags = 0;
    unsigned viewFlags = 0;
    std::string currentFileName = kDefaultDiagramName;
    std::string currentDirectory;
    bool diagramModified = false;
    bool diagramReadOnly = false;
    // The diagram was read from a damaged file: what is shown is what could
    // be recovered. The title says so and Save asks for a name, so that the
    // damaged file is not overwritten by accident.
    bool diagramRecovered = false;
    // Someone works in the window (not a batch run, not a print job): only
    // then do opened diagrams join the recent-file list.
    bool windowSession = false;
    int countryCode = 0;
    int exitCode = 0;          // process exit code of a batch run
    bool quitRequested = false;
};

ShellState& shellState();
void resetShellStateForTests();

void setDiagramModified(bool modified);
bool diagramModified();
const std::string& currentFileName();

// Position of the '.' that starts the extension of `name`: the last '.' of
// its final path component, or npos when that component has none (a '.' in
// a folder name is not an extension).
std::string::size_type extensionDot(const std::string& name);

// Replaces everything from the last '.' of the current file name with
// `extension` (which includes its '.'), or appends it when there is no '.'.
std::string deriveFileName(const std::string& extension);
std::string deriveFileName(const std::string& name, const std::string& extension);

// The window title: "Dravex", then "-" and the current file name (only when
// there is a name), " (recovered)" for a diagram read from a damaged file,
// then the open compound block's path (openCompoundPath).
std::string titleText();
// Recomputes the title and hands it to the view (View::showTitle).
void updateTitle();
// The title last computed by updateTitle.
const std::string& currentTitle();

// Marks one status bar field for repainting (through the host). Nothing is
// done while the status bar is hidden (view flag kViewStatusBar clear).
void updateStatusField(int kind);


}  // namespace dvx
