// Replacing a file so that a crash, a full disk or a refused rename at any
// moment leaves either the old or the new file complete: the new bytes go
// to a temporary file in the target's directory, which is flushed to disk
// (fsync) and closed before it is renamed over the target; the directory is
// flushed after the rename.
#pragma once

#include <cstddef>
#include <cstdint>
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

namespace dvx {

// A replacement written piece by piece, for content too long to hold in
// memory: the same temporary file beside the target, flush and rename as
// replaceFileSafely, with the same fault hook. Until commit the target is
// untouched; dropped without commit (or abandoned), the temporary file is
// removed.
class FileReplacement {
public:
    explicit FileReplacement(std::string path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file (stage createTemporary).
    ReplaceResult begin();
    // Appends to the temporary file (stage write). A failed write is cut
    // back, so the temporary file ends where the earlier writes left it and
    // the same bytes can be written again.
    ReplaceResult write(const char* data, std::size_t size);
    // Flushes and closes the temporary file and renames it over the target
    // (stages flush and rename). A refused rename leaves the temporary file
    // in place, as replaceFileSafely does.
    ReplaceResult commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();

    const std::string& path() const { return path_; }
    // Bytes written to the temporary file so far.
    std::uint64_t size() const { return size_; }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace dvx
