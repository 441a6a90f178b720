// The installation: command line, setup script, setup dialog and space
// check, the copy list in disk passes, the program groups and the settings
// entries, in that order.
//
// Exit codes of `run`: 0 installed, 1 the script was missing or could not be
// loaded, 2 the installation was cancelled or aborted, 3 installed without
// the entries that were refused because they would have written outside
// their folders.
#pragma once

#include <string>
#include <vector>

#include "install/desktop_groups.h"
#include "install/file_copy.h"
#include "install/installer_ui.h"
#include "install/path_codes.h"
#include "install/setup_script.h"

namespace dvx::install {

struct InstallerEnvironment {
    std::string currentDirectory;
    std::string programDirectory;  // where the installer itself lies
    std::string settingsFolder;    // the "*" path code
    DesktopFolders desktop;
    long long installationTime = 0;  // the "$T" value
};

InstallerEnvironment defaultEnvironment(const std::string& argv0);

struct CommandLine {
    bool askBeforeOverwriting = true;
    std::vector<std::string> words;  // at most four directory words
    std::vector<std::string> unknownOptions;
};

CommandLine parseInstallerCommandLine(const std::vector<std::string>& args);

// One entry of a copy list resolved for copying.
struct CopyItem {
    std::string sourceSpec;   // field 1: a source with a disk code
    std::string copyingText;  // field 2, shown as "Copying %s"
    std::string description;  // field 3
    bool hasCopyingText = false;
    bool hasDescription = false;
    std::string section;      // where the entry stands in the script
    int line = 0;
};

// Orders entries into disk passes: disk "1" and no code first, then "2".."9",
// then letters alphabetically (either case), then other codes; list order
// within a pass.
std::vector<CopyItem> inDiskPassOrder(const std::vector<CopyItem>& items);

// Flags of a file-list section from its name's ending.
SectionFlags sectionFlagsOf(const std::string& sectionName);

// A dialog text replaced by the script's value when it names a section and key.
std::string scriptText(const SetupScript& script, const std::string& text);

// Free bytes on the file system holding `path` (or its nearest existing
// parent); -1 when unknown.
long long freeSpaceAt(const std::string& path);

class Installer {
public:
    Installer(InstallerUi& ui, InstallerEnvironment env) : ui_(ui), env_(std::move(env)) {}

    int run(const std::vector<std::string>& args);

    // Loaded after run() found the script; for the dialogs' texts.
    const SetupScript& script() const { return script_; }

private:
    bool loadScript(const CommandLine& cl);
    bool setupLoop();
    int countFiles() const;
    bool copyEntry(const CopyItem& entry, const std::string& destSpec);  // false: abort
    bool copyItemWithRetries(const CopyItem& item, const std::string& destination, const std::string& bound,
                             const SectionFlags& flags);
    void refuse(const std::string& section, int line, const std::string& what);
    void buildGroups();
    void writeProfile();
    std::string diskLabel(char code) const;
    std::string diskPath(char code) const;
    bool aborted();

    InstallerUi& ui_;
    InstallerEnvironment env_;
    SetupScript script_;
    PathContext paths_;
    bool ask_ = true;
    bool aborted_ = false;
    bool refused_ = false;
};

}  // namespace dvx::install
