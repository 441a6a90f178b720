// Where the files a run writes go. Empty (the default): where their names
// say. Set (a batch run's --output-dir): every file a run writes (export
// blocks, the trace file) lands in that folder under its own base name; the
// files a run reads are not affected.
#pragma once

#include <string>

namespace dvx {

void setRunOutputFolder(const std::string& folder);
const std::string& runOutputFolder();

// `path` as the run writes it: unchanged without an output folder, else the
// folder joined with the base name of `path`.
std::string runOutputPath(const std::string& path);

void resetRunOutputFolderForTests();

}  // namespace dvx
