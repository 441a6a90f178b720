/*
 * Holds one process-wide output folder and redirects the paths of written files into it, dropping
 * their own directories.
 */
#include "model/util/output_folder.h"

namespace dvx {

namespace {

struct OutputFolderState {
    std::string folder;
};

OutputFolderState& state() {
    static OutputFolderState s;
    return s;
}

}  // namespace

void setRunOutputFolder(const std::string& folder) { state().folder = folder; }

const std::string& runOutputFolder() { return state().folder; }

std::string runOutputPath(const std::string& path) {
    const std::string& folder = state().folder;
    if (folder.empty() || path.empty()) return path;
    // With folder "/out", "data/run1.csv" becomes "/out/run1.csv"; folder "/out/" gives the same
    // result, because its trailing slash is reused.
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder.back() == '/') return folder + base;
    return folder + "/" + base;
}

void resetRunOutputFolderForTests() { state() = OutputFolderState{}; }

}  // namespace dvx
