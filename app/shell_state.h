// The current-diagram state owned by the shell: file name, modified and
// read-only flags, start-up flags and view flags. Other modules call these
// to mark the diagram modified, to derive file names and to refresh the
// title or a status bar field.
#pragma once

#include <string>

namespace dvx {

// Start-up flag bits (set only by the command line).
enum StartupFlag : unsigned {
    kStartMinimized = 1u << 1,    // -i
    kStartRun = 1u << 2,          // -r, -re: post Go once the loop starts
    kNoEndMessage = 1u << 3,      // -ne, -re: suppress the end-of-run box
    kExitAfterRun = 1u << 4,      // -re: post Exit when a run ends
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
    int countryCode = 0;
    int exitCode = 0;          // process exit code of a batch run
    bool quitRequested = false;
};

ShellState& shellState();
void resetShellStateForTests();

void setDiagramModified(bool modified);
bool diagramModified();
const std::string& currentFileName();

// Replaces everything from the last '.' of the current file name with
// `extension` (which includes its '.'), or appends it when there is no '.'.
std::string deriveFileName(const std::string& extension);
std::string deriveFileName(const std::string& name, const std::string& extension);

void updateTitle();
void updateStatusField(int kind);

}  // namespace dvx
