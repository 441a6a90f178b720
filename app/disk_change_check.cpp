/*
 * Remembers the stamp of one diagram file and later compares it with a fresh stat of that path.
 * Path and stamp share one static record, which remembering overwrites and forgetting empties, so
 * a comparison can report a change only after rememberDiagramFile has stamped an existing file.
 */
#include "app/disk_change_check.h"

#include <sys/stat.h>

namespace dvx {

DiskFileStamp diskFileStamp(const std::string& path) {
    DiskFileStamp stamp;
    struct stat info {};
    // Any stat failure, not just a missing file, leaves the stamp not present.
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.present = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

KnownDiagramFile& knownDiagramFile() {
    static KnownDiagramFile known;
    return known;
}

void resetKnownDiagramFileForTests() { knownDiagramFile() = KnownDiagramFile{}; }

void rememberDiagramFile(const std::string& path) {
    KnownDiagramFile& known = knownDiagramFile();
    known.path = path;
    known.stamp = diskFileStamp(path);
}

void forgetDiagramFile() { knownDiagramFile() = KnownDiagramFile{}; }

bool changedOnDiskSinceKnown(const std::string& path) {
    const KnownDiagramFile& known = knownDiagramFile();
    // Paths are compared as text, so another spelling of the same file counts as unknown.
    if (known.path.empty() || path != known.path || !known.stamp.present) return false;
    const DiskFileStamp now = diskFileStamp(path);
    return now.present && !(now == known.stamp);
}

}  // namespace dvx
