/*
 * Writes the new contents to a temporary sibling of the target and renames it into place, stage by
 * stage. Before each stage replaceFileContents records it for the caller and asks stageAllowed,
 * which lets the hook simulate a refusal. Failures once the temporary file exists go through one
 * lambda that cleans up and preserves errno.
 */
#include "blocks/file_replace.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dvx {

namespace {

bool stageAllowed(FileReplaceStage stage) {
    auto& hook = fileReplaceFaultHook();
    if (!hook || hook(stage)) return true;
    // A simulated refusal needs an errno too, as callers read it after a false return.
    errno = stage == FileReplaceStage::write || stage == FileReplaceStage::flush ? ENOSPC : EACCES;
    return false;
}

std::string folderOf(const std::string& path) {
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may accept only part of the bytes, so the loop goes on from where it stopped; a
        // signal's EINTR is retried.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::function<bool(FileReplaceStage)>& fileReplaceFaultHook() {
    static std::function<bool(FileReplaceStage)> hook;
    return hook;
}

bool replaceFileContents(const std::string& path, const std::string& bytes, FileReplaceStage* failedAt) {
    FileReplaceStage unused;
    FileReplaceStage& stage = failedAt ? *failedAt : unused;
    stage = FileReplaceStage::createTemporary;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // mkstemp overwrites the X's in place, hence a writable buffer.
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);   // with the NUL
    const int fd = stageAllowed(FileReplaceStage::createTemporary) ? ::mkstemp(name.data()) : -1;
    if (fd < 0) return false;
    // The new file gets the old one's permissions, else the usual ones.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // The mask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    auto fail = [&](bool open) {
        // close and unlink may change errno, so the original cause is saved first.
        const int error = errno;
        if (open) ::close(fd);
        ::unlink(name.data());
        errno = error;
        return false;
    };
    stage = FileReplaceStage::write;
    if (!stageAllowed(stage) || !writeAll(fd, bytes)) return fail(true);
    stage = FileReplaceStage::flush;
    if (!stageAllowed(stage) || ::fsync(fd) != 0) return fail(true);
    // After a failed close the descriptor must not be closed again, hence false.
    if (::close(fd) != 0) return fail(false);
    stage = FileReplaceStage::rename;
    if (!stageAllowed(stage) || ::rename(name.data(), path.c_str()) != 0) return fail(false);
    // The rename has already taken effect, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace dvx
