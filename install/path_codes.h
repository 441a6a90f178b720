// Path codes of the setup script: "X:rest", where X is
//   "*"  the settings folder (the user's XDG config folder here),
//   "0"  the destination directory,
//   "@"  none (the rest alone),
//   a key of section "disks": that disk's directory (field 1), or the source
//        directory when the field is empty or starts with ".", with the
//        relative part appended unless the source directory already ends in it.
// A path without a code, or with a code that is not a disk key, is used as
// written. Backslashes of the old platform become "/".
#pragma once

#include <string>

#include "install/setup_script.h"

namespace dvx::install {

struct PathContext {
    const SetupScript* script = nullptr;
    std::string settingsFolder;  // "*"
    std::string destination;     // "0"
    std::string source;          // the source directory
};

// True when `path` starts with a code character and ":".
bool hasPathCode(const std::string& path);

// The disk code of a source path ('\0' when it has none).
char diskCodeOf(const std::string& path);

std::string resolvePath(const PathContext& ctx, const std::string& path);

// "a" + "/" + "b" with exactly one separator; either part may be empty.
std::string joinPath(const std::string& a, const std::string& b);

// Backslashes to slashes, "~/" to the home folder.
std::string nativePath(const std::string& path);

// The file-name part (after the last "/" or "\\").
std::string fileNamePart(const std::string& path);
std::string directoryPart(const std::string& path);

}  // namespace dvx::install
