/*
 * Turns one source specification into finished files in a destination directory. A request enters
 * through copy, which looks for plain files first and for their compressed forms when there are
 * none, and hands each match to copyOne. There the bounds are checked; then archives branch off to
 * an external unpacker, while other files pass the tests for replacing an existing file before a
 * temporary file is filled and renamed. A "yes to all" answer is stored in a flag the caller owns,
 * so it outlives the copier. Unpackers run in the background, so waitForUnpackers must come before
 * their output is relied on.
 */
#include "install/file_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

#include "install/messages.h"
#include "install/path_bounds.h"
#include "install/path_codes.h"
#include "install/szdd_expand.h"

extern char** environ;

namespace dvx::install {

// A value without a case of its own, zero included, gives 31, so this translates a failure already
// detected and cannot be used to test for one.
int dosErrorOf(int err) {
    switch (err) {
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return 5;
        case ENOMEM: return 8;
        case ENOSPC:
        case EDQUOT: return 29;
        case EIO: return 30;
        default: return 31;
    }
}

namespace {

// A "[" does not count, so a name with brackets but no "*" or "?" is looked up literally.
bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Regular files in `dir` whose names match `pattern` (case-sensitive, as the
// file system is), sorted.
std::vector<std::string> matchingFiles(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    // Without wildcards the name is tested directly: the list holds that one name, or nothing when
    // it is missing or not a regular file.
    if (!hasWildcard(pattern)) {
        struct stat st {};
        if (::stat(joinPath(dir.empty() ? "." : dir, pattern).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(pattern);
        return names;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // With flags 0 a leading dot is not special, so "*" matches hidden files too.
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        struct stat st {};
        if (::stat(joinPath(dir.empty() ? "." : dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the copy sequence, and so the point where a failure
    // stops it, repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// The compressed form replaces the last character: "setup.exe" is looked for as "setup.ex_", and
// the pattern "*.dll" as "*.dl_".
std::string compressedName(const std::string& name) {
    if (name.empty()) return name;
    std::string c = name;
    c.back() = '_';
    return c;
}

bool endsWithIgnoreCase(const std::string& s, const std::string& tail) {
    // The size test must come first: for a shorter string the subtraction would wrap and substr
    // would throw.
    return s.size() >= tail.size() && equalsIgnoreCase(s.substr(s.size() - tail.size()), tail);
}

// Local time, with the year reduced to its last two digits and not padded: 9 March 2005, 07:04
// reads "3-9-5 7:04".
std::string formatDate(long long t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%02d", tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_year % 100, tmv.tm_hour,
                  tmv.tm_min);
    return buf;
}

// Makes the directory and its parents; 0 or an error code.
int makeDirectories(const std::string& dir) {
    // Ends the recursion: parents are created from the first existing directory downwards.
    if (dir.empty() || isDirectory(dir)) return 0;
    std::string parent = directoryPart(dir);
    if (!parent.empty() && parent != dir) {
        if (int rc = makeDirectories(parent)) return rc;
    }
    // EEXIST is accepted because the directory may have appeared since the test above.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return errno == ENOENT ? 3 : dosErrorOf(errno);
    return 0;
}

// The copy buffer: 61440 bytes, halved until the allocation succeeds.
std::unique_ptr<char[]> allocateCopyBuffer(size_t& size) {
    // The sizes tried are 61440, 30720, 15360, 7680, 3840, 1920 and 960; the next, 480, is below
    // the limit, so size becomes 0 and the result is null.
    for (size = 61440; size >= 512; size /= 2) {
        std::unique_ptr<char[]> buf(new (std::nothrow) char[size]);
        if (buf) return buf;
    }
    size = 0;
    return nullptr;
}

// Owns a temporary file beside the final one, on the same file system, which rename requires.
// Unless commit succeeds, the destructor deletes it, so the early returns in copyOne leave no
// partial file.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& finalPath) {
        std::string dir = directoryPart(finalPath);
        path_ = joinPath(dir.empty() ? "." : dir, "." + fileNamePart(finalPath) + ".dvxinst-XXXXXX");
        // mkstemp writes the generated name back into path_, which is why it gets the string's own
        // storage.
        fd_ = ::mkstemp(path_.data());
        if (fd_ < 0) error_ = errno;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    int error() const { return error_; }
    const std::string& path() const { return path_; }
    void closeFd() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Moves the finished file under its final name.
    int commit(const std::string& finalPath) {
        closeFd();
        if (::rename(path_.c_str(), finalPath.c_str()) != 0) return dosErrorOf(errno);
        kept_ = true;
        return 0;
    }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// Read failures give 30 and write failures 29 whatever errno says; the caller uses 29 to report
// the destination instead of the source.
int copyPlain(const std::string& source, TemporaryFile& tmp) {
    size_t size = 0;
    auto buffer = allocateCopyBuffer(size);
    if (!buffer) return 8;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return dosErrorOf(errno);
    int rc = 0;
    for (;;) {
        ssize_t n = ::read(in, buffer.get(), size);
        if (n < 0) {
            if (errno == EINTR) continue;
            rc = 30;
            break;
        }
        if (n == 0) break;
        ssize_t done = 0;
        // write may accept fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        while (done < n) {
            ssize_t w = ::write(tmp.fd(), buffer.get() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                rc = 29;
                break;
            }
            done += w;
        }
        if (rc) break;
    }
    ::close(in);
    // Forces the data out before the rename, so a delayed write error is still reported while the
    // old file is in place.
    if (rc == 0 && ::fsync(tmp.fd()) != 0) rc = 29;
    return rc;
}

}  // namespace

std::string overwriteDetails(const std::string& destPath, long long destSize, long long destTime,
                             const std::string& srcPath, long long srcSize, long long srcTime) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, "%s (%lld bytes %s)\nwith\n%s (%lld bytes %s)", destPath.c_str(), destSize,
                  formatDate(destTime).c_str(), srcPath.c_str(), srcSize, formatDate(srcTime).c_str());
    return buf;
}

std::vector<std::string> FileCopier::unpackCommand(const std::string& archive, const std::string& destinationDir) {
    return {"unzip", "-q", "-n", archive, "-d", destinationDir};
}

// Returns as soon as the process is started; a result of 0 means that unpacking has begun, not
// that it is complete.
int FileCopier::startUnpacker(const std::string& archive, const std::string& destinationDir) {
    if (int rc = makeDirectories(destinationDir)) return rc;
    auto words = unpackCommand(archive, destinationDir);
    std::vector<char*> argv;
    // argv points into the strings of words, which must stay alive and unchanged until the spawn
    // returns.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The unpacker reads nothing from us and never stops to ask.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (rc != 0) return dosErrorOf(rc);
    unpackers_.push_back(pid);
    return 0;
}

// A wait interrupted by a signal is repeated. The list is then cleared, because a process number
// that has been waited for may be reused.
void FileCopier::waitForUnpackers() {
    for (pid_t pid : unpackers_) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    unpackers_.clear();
}

// Stops at the first file that fails; files copied before it stay. A retry normally passes over
// those, since they carry the source's time.
int FileCopier::copy(const std::string& source, const std::string& destinationDir, const SectionFlags& flags) {
    std::string dir = directoryPart(source);
    std::string pattern = fileNamePart(source);
    if (!dir.empty() && !isDirectory(dir)) return 3;
    auto plain = matchingFiles(dir, pattern);
    if (!plain.empty()) {
        for (const auto& name : plain) {
            if (int rc = copyOne(joinPath(dir, name), name, false, destinationDir, flags)) return rc;
        }
        return 0;
    }
    auto packed = matchingFiles(dir, compressedName(pattern));
    if (packed.empty()) return 2;
    for (const auto& name : packed) {
        // An exact request keeps the name asked for. For a pattern, the character lost to "_"
        // comes from the compressed file: "setup.ex_" with "e" becomes "setup.exe". If none is
        // given, the name keeps its "_".
        std::string requested = name;
        if (!hasWildcard(pattern)) {
            requested = pattern;
        } else if (char c = szddMissingChar(joinPath(dir, name))) {
            requested.back() = c;
        }
        if (int rc = copyOne(joinPath(dir, name), requested, true, destinationDir, flags)) return rc;
    }
    return 0;
}

// A result of 0 also covers files deliberately left alone: up to date, declined or protected.
int FileCopier::copyOne(const std::string& source, const std::string& requestedName, bool compressed,
                        const std::string& destinationDir, const SectionFlags& flags) {
    const bool archive = !compressed && endsWithIgnoreCase(requestedName, ".zip");
    std::string dest = joinPath(destinationDir, requestedName);
    // An archive is judged by its folder, as its members are not known here; a single file must
    // also not resolve to the bounding folder itself.
    if (!within_.empty()) {
        const std::string written = archive ? destinationDir : dest;
        if (requestedName.find('/') != std::string::npos || !liesWithin(written, within_) ||
            (!archive && resolvedPath(dest) == resolvedPath(within_)))
            return kOutsideBounds;
    }
    if (archive) return startUnpacker(source, destinationDir);

    struct stat src {};
    if (::stat(source.c_str(), &src) != 0) return dosErrorOf(errno);

    struct stat dst {};
    const bool exists = ::stat(dest.c_str(), &dst) == 0;
    if (exists && !flags.update) {
        // Whole seconds are compared. For a compressed source the size test is dropped, since the
        // packed size says nothing about the expanded one.
        bool sameOrNewer = dst.st_mtim.tv_sec >= src.st_mtim.tv_sec;
        if (flags.noUpdate || ((compressed || dst.st_size == src.st_size) && sameOrNewer)) return 0;
    }
    // Applies to update sections as well, which skip the tests above and the question below.
    if (exists && !replaceOnlyWithin_.empty() && !liesWithin(dest, replaceOnlyWithin_)) {
        ui_.message("Kept " + dest + ": an installation without questions replaces no file outside " +
                        replaceOnlyWithin_ + ".",
                    kCaption);
        return 0;
    }
    if (exists && !flags.update) {
        if (ask_ || flags.warn) {
            switch (ui_.overwriteQuestion(overwriteDetails(dest, dst.st_size, dst.st_mtim.tv_sec, source,
                                                           src.st_size, src.st_mtim.tv_sec))) {
                case OverwriteChoice::No: return 0;
                // ask_ refers to the caller's flag, so this silences later files too, except in
                // warn sections.
                case OverwriteChoice::YesToAll: ask_ = false; break;
                case OverwriteChoice::Yes: break;
            }
        }
    }

    if (int rc = makeDirectories(destinationDir)) return rc;
    TemporaryFile tmp(dest);
    if (tmp.fd() < 0) return tmp.error() == ENOENT ? 3 : dosErrorOf(tmp.error());
    if (compressed) {
        // The expander opens the file by its path, so this descriptor is released first.
        tmp.closeFd();
        if (int lz = expandSzdd(source, tmp.path())) {
            // The failure is shown here; the separate result code lets the caller avoid a second
            // error box.
            ui_.message(expansionFailure(lz), kCaption);
            return kExpansionFailed;
        }
    } else if (int rc = copyPlain(source, tmp)) {
        return rc;
    }
    ::chmod(tmp.path().c_str(), src.st_mode & 07777);
    // Set after the last write, which would otherwise change the time again. Keeping the source's
    // time is what lets a later run recognise the file as up to date.
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::utimensat(AT_FDCWD, tmp.path().c_str(), times, 0);
    return tmp.commit(dest);
}

}  // namespace dvx::install
