/*
 * Swaps a file's content by way of a temporary file that mkstemp creates beside the target, either
 * in one call from a string or in pieces through an object. Both routes pass the same stages in
 * order: create, write, flush, rename. Each stage first asks the shared fault hook and then makes
 * the system call, so a simulated refusal takes the same failure path as a real one. The one-call
 * route resolves symbolic links first, while the object uses the path it was given. In the object,
 * begin must succeed before write or commit, which otherwise report EBADF.
 */
#include "model/util/safe_file_replace.h"

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dvx {
namespace {

// The callers test this before the system call with a short circuit, so a refused stage never
// reaches the system. They then read errno as after a real failure, which is why it is set here.
bool stageAllowed(ReplaceStage stage) {
    auto& hook = replaceFaultHook();
    if (!hook || hook(stage)) return true;
    errno = stage == ReplaceStage::write || stage == ReplaceStage::flush ? ENOSPC : EACCES;
    return false;
}

// Examples: "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x". The root needs its
// own case because cutting at position 0 would leave an empty name.
std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write may accept fewer bytes than asked, so the loop goes on from where it stopped. On false,
// errno is that of the failed write and part of the bytes may already be in the file.
bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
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

std::string followSymbolicLinks(const std::string& path) {
    // A loop of links gives up after as many hops as the system allows.
    constexpr int kMaxHops = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        struct stat info {};
        // A path that does not exist also ends the walk, so a dangling link yields the name of the
        // file to create.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // The extra byte lets a full buffer be told from a complete answer: if readlink fills it,
        // the text may be cut short and the link is not followed. A reported size of 0 gets room
        // for 255 characters.
        std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t n = ::readlink(current.c_str(), text.data(), text.size());
        if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return current;
        std::string target(text.data(), static_cast<std::size_t>(n));
        // A relative link is relative to the folder holding the link.
        if (target.empty()) return current;
        // With current "/a/b/link" and target "c", the next hop is "/a/b/c". A link named without
        // any folder keeps its target relative to the working directory.
        if (target[0] != '/') {
            const auto slash = current.find_last_of('/');
            if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
        }
        current = target;
    }
    return current;
}

// The static is built on first use and returned by reference, so a caller installs or clears the
// hook by assigning to it.
std::function<bool(ReplaceStage)>& replaceFaultHook() {
    static std::function<bool(ReplaceStage)> hook;
    return hook;
}

ReplaceResult replaceFileSafely(const std::string& named, const std::string& bytes) {
    ReplaceResult result;
    // The rename would put a regular file in place of a link and leave the
    // file it points to as it was: the link's final target is replaced.
    const std::string path = followSymbolicLinks(named);
    // mkstemp overwrites the X's in place, so it needs a writable, NUL-terminated buffer, which
    // afterwards holds the real name. Staying in the target's directory keeps the later rename
    // within one directory.
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);   // with the NUL

    result.failedAt = ReplaceStage::createTemporary;
    int fd = stageAllowed(ReplaceStage::createTemporary) ? ::mkstemp(name.data()) : -1;
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.temporaryPath = name.data();
    // The new file gets the old file's permissions, else the usual ones.
    struct stat old {};
    // mkstemp creates the file readable and writable by its owner alone. The mask 07777 keeps the
    // permission bits of st_mode and drops the file type.
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // umask can be read only by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the new file gets 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    // For failures while fd is still open. The error is saved first because close and unlink may
    // change errno.
    auto fail = [&](ReplaceStage stage) {
        result.failedAt = stage;
        result.error = errno;
        ::close(fd);
        ::unlink(result.temporaryPath.c_str());
        result.temporaryPath.clear();
        return result;
    };
    if (!stageAllowed(ReplaceStage::write) || !writeAll(fd, bytes)) return fail(ReplaceStage::write);
    if (!stageAllowed(ReplaceStage::flush) || ::fsync(fd) != 0) return fail(ReplaceStage::flush);
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        result.failedAt = ReplaceStage::flush;
        result.error = errno;
        ::unlink(result.temporaryPath.c_str());
        result.temporaryPath.clear();
        return result;
    }
    if (!stageAllowed(ReplaceStage::rename) ||
        ::rename(result.temporaryPath.c_str(), path.c_str()) != 0) {
        result.failedAt = ReplaceStage::rename;
        result.error = errno;
        return result;   // the temporary file stays: it holds the changes
    }
    // The rename itself is recorded in the directory, so that is flushed too. The target already
    // has its new content here, so the result no longer depends on this step.
    int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    result.ok = true;
    result.temporaryPath.clear();
    return result;
}

namespace {

// The replacement gets the old file's permissions, else the usual ones.
void takeTargetMode(int fd, const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
}

ReplaceResult failure(ReplaceStage stage, int error, std::string temporary = {}) {
    ReplaceResult result;
    result.failedAt = stage;
    result.error = error;
    result.temporaryPath = std::move(temporary);
    return result;
}

}  // namespace

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

// After a commit that renamed, or whose rename was refused, temporary_ is empty and nothing is
// removed.
FileReplacement::~FileReplacement() { abandon(); }

ReplaceResult FileReplacement::begin() {
    // Starting again drops an unfinished replacement, so its descriptor and temporary file are not
    // left behind.
    abandon();
    std::vector<char> name(path_.begin(), path_.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);   // with the NUL
    fd_ = stageAllowed(ReplaceStage::createTemporary) ? ::mkstemp(name.data()) : -1;
    if (fd_ < 0) return failure(ReplaceStage::createTemporary, errno);
    temporary_ = name.data();
    takeTargetMode(fd_, path_);
    size_ = 0;
    ReplaceResult result;
    result.ok = true;
    return result;
}

ReplaceResult FileReplacement::write(const char* data, std::size_t size) {
    if (fd_ < 0) return failure(ReplaceStage::write, EBADF);
    if (!stageAllowed(ReplaceStage::write) || !writeAll(fd_, std::string(data, size))) {
        // Saved before ftruncate and lseek, which may overwrite errno.
        const int error = errno;
        // A part of the bytes may have landed: cut it off again.
        if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0)
            ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET);
        return failure(ReplaceStage::write, error);
    }
    // Counts completed writes only, which makes it the cut-back point: if 30 bytes of a 50-byte
    // piece land after 100 good ones, the file is cut to 100 and the position returns there.
    size_ += size;
    ReplaceResult result;
    result.ok = true;
    return result;
}

ReplaceResult FileReplacement::commit() {
    if (fd_ < 0) return failure(ReplaceStage::flush, EBADF);
    if (!stageAllowed(ReplaceStage::flush) || ::fsync(fd_) != 0) {
        const int error = errno;
        abandon();
        return failure(ReplaceStage::flush, error);
    }
    // The member is cleared before the close, so the abandon after a failed close removes the file
    // without closing the descriptor again.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        abandon();
        return failure(ReplaceStage::flush, error);
    }
    if (!stageAllowed(ReplaceStage::rename) || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        // Taking the name out of the object keeps the destructor or a later begin from deleting
        // the file; the caller now has its path in the result.
        std::string kept = std::move(temporary_);
        temporary_.clear();
        return failure(ReplaceStage::rename, error, std::move(kept));   // it holds the new content
    }
    temporary_.clear();
    int dir = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ReplaceResult result;
    result.ok = true;
    return result;
}

// Can be called repeatedly and in any state, since the descriptor and the name are each checked
// and then cleared.
void FileReplacement::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    size_ = 0;
}

}  // namespace dvx
