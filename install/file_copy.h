// Copying one source (a file, a wildcard pattern, a compressed file or a
// "zip" archive) into a destination directory.
//
// Result codes follow the old platform's file errors, which the copy error
// dialog's texts are numbered by: 0 success, 2 file not found, 3 path not
// found, 4 too many open files, 5 access denied, 8 no copy buffer, 29 write
// failure, 30 read failure. A failed expansion is reported by its own box and
// gives kExpansionFailed.
//
// Nothing is written under a destination's final name until its content is
// complete: data goes to a temporary file in the destination directory that
// is renamed over the final name at the end.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "install/installer_ui.h"

namespace dvx::install {

inline constexpr int kExpansionFailed = -100;
// A file that would land outside the folder the copy is bounded by (a name
// that climbs out, a symbolic link that points elsewhere): nothing written.
inline constexpr int kOutsideBounds = -101;

struct SectionFlags {
    bool update = false;    // existing files are always replaced
    bool warn = false;      // ask before replacing, even after "Yes to all"
    bool noUpdate = false;  // existing files are never replaced
};

class FileCopier {
public:
    FileCopier(InstallerUi& ui, bool& askBeforeOverwriting) : ui_(ui), ask_(askBeforeOverwriting) {}

    int copy(const std::string& source, const std::string& destinationDir, const SectionFlags& flags);

    // Every file written must lie inside `within`; when `replaceOnlyWithin`
    // is not empty, an existing file outside it is kept whatever the
    // section or the ask setting say (an installation nobody watches).
    void setBounds(std::string within, std::string replaceOnlyWithin) {
        within_ = std::move(within);
        replaceOnlyWithin_ = std::move(replaceOnlyWithin);
    }

    // Archive unpackers started and not yet finished.
    const std::vector<pid_t>& startedUnpackers() const { return unpackers_; }
    // Waits for them (at the end of an installation, so that a scripted
    // install is complete when the program exits).
    void waitForUnpackers();

    // The command that unpacks an archive (argument vector, no shell).
    static std::vector<std::string> unpackCommand(const std::string& archive, const std::string& destinationDir);

private:
    int copyOne(const std::string& source, const std::string& requestedName, bool compressed,
                const std::string& destinationDir, const SectionFlags& flags);
    int startUnpacker(const std::string& archive, const std::string& destinationDir);

    InstallerUi& ui_;
    bool& ask_;
    std::string within_, replaceOnlyWithin_;
    std::vector<pid_t> unpackers_;
};

// The overwrite question's details for two files.
std::string overwriteDetails(const std::string& destPath, long long destSize, long long destTime,
                             const std::string& srcPath, long long srcSize, long long srcTime);

// The old platform's error code for an errno value.
int dosErrorOf(int err);

}  // namespace dvx::install
