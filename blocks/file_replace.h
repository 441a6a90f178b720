// Replacing a file the block library writes whole (the neural net's weight
// file) so that a crash, a full disk or a refused rename at any moment
// leaves either the old or the new file complete: the bytes go to a
// temporary file in the target's folder, which is flushed to disk (fsync)
// and closed before it is renamed over the target; the folder is flushed
// after the rename. On any failure the temporary file is removed and the
// target is left as it was.
#pragma once

#include <functional>
#include <string>

namespace dvx {

enum class FileReplaceStage { createTemporary, write, flush, rename };

// True when `path` now holds `bytes`; false (errno set, and the stage
// that failed in `failedAt` when given) when it was left as it was.
bool replaceFileContents(const std::string& path, const std::string& bytes, FileReplaceStage* failedAt = nullptr);

// Test hook: called before each stage; returning false makes that stage
// fail as if the system refused it.
std::function<bool(FileReplaceStage)>& fileReplaceFaultHook();

}  // namespace dvx
