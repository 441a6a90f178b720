// What a path holds where a file is expected to be read. A folder opens as
// a stream but fails (or throws) on the first read, so readers ask first
// and refuse it with the system's reason ("Is a directory").
#pragma once

#include <string>

namespace dvx {

// True when `path` names a folder (following links).
bool isFolderPath(const std::string& path);

// The reason text of a folder where a file should be: "Is a directory".
const char* folderInsteadOfFileReason();

}  // namespace dvx
