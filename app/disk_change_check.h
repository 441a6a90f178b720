// Whether the diagram file on disk is still the one this program read or
// wrote last. Another program (or a second Dravex on the same file) may
// have saved it since; writing over it then would silently undo that save,
// so Save asks first.
#pragma once

#include <cstdint>
#include <string>

namespace dvx {

// What identifies one version of a file: where it lives (device and inode:
// an atomic save by someone else makes a new one), its size and its
// modification time to the nanosecond.
struct DiskFileStamp {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const DiskFileStamp&) const = default;
};

// The stamp of the file at `path` now (links followed); not present when
// there is no such file.
DiskFileStamp diskFileStamp(const std::string& path);

struct KnownDiagramFile {
    std::string path;     // absolute; "" when no file is known
    DiskFileStamp stamp;  // as it was after the last read or write
};

KnownDiagramFile& knownDiagramFile();
void resetKnownDiagramFileForTests();

// After a successful read or write of `path`: this is the file's version.
void rememberDiagramFile(const std::string& path);
// New: no file is known any more.
void forgetDiagramFile();

// True when `path` is the known file and it has been changed or replaced on
// disk since. A file that has disappeared is not counted as changed (there
// is nothing to lose by writing it).
bool changedOnDiskSinceKnown(const std::string& path);

}  // namespace dvx
