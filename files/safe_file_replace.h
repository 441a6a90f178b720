// Replacing a file so that a crash, a full disk or a refused rename at any
// moment leaves either the old or the new file complete: the new bytes go
// to a temporary file in the target's directory, which is flushed to disk
// (fsync) and closed before it is renamed over the target; the directory is
// flushed after the rename.
#pragma once

#include <functional>
#include <string>

namespace dvx {

enum class ReplaceStage { createTemporary, write, flush, rename };

struct ReplaceResult {
    bool ok = false;
    ReplaceStage failedAt = ReplaceStage::createTemporary;
    std::string temporaryPath;   // left in place when the rename failed
    int error = 0;               // errno of the failure
};

// A symbolic link at `path` stays a link: the file at the end of its chain
// of links is replaced (created when the link dangles), with the temporary
// file in that file's directory.
ReplaceResult replaceFileSafely(const std::string& path, const std::string& bytes);

// The file a chain of symbolic links starting at `path` ends at (`path`
// itself when it is no link); relative links are taken from the folder of
// the link.
std::string followSymbolicLinks(const std::string& path);

// Test hook: called before each stage; returning false makes that stage
// fail as if the system refused it (ENOSPC for write and flush, EACCES
// otherwise).
std::function<bool(ReplaceStage)>& replaceFaultHook();

}  // namespace dvx
