// Export files.
//
// Without periodic flush the rows go to a temporary file beside the target
// (FileReplacement), renamed over it at the end of the run: a failed write
// (a full disk) leaves the old file as it was.
//
// With periodic flush the file is meant to be read while the run writes it,
// so it is written in place. The writer holds an exclusive flock on it for
// the whole run; a second writer of the same file (another run, another
// block) is refused instead of mixing its rows into the file. A replacement
// holds a shared lock on the old file during its run: it is refused while a
// writer in place holds the file, and refuses such a writer meanwhile. A failed write is
// cut back to the last whole write, so the file always ends with a whole row.
#include "files/export_file_sink.h"

#include <cerrno>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "blocks/data_file.h"
#include "model/util/safe_file_replace.h"

namespace dvx {
namespace {

bool faultAllowed(ReplaceStage stage) {
    auto& hook = replaceFaultHook();
    if (!hook || hook(stage)) return true;
    errno = stage == ReplaceStage::write || stage == ReplaceStage::flush ? ENOSPC : EACCES;
    return false;
}

bool writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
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

// True when a writer in place holds `path` locked.
bool lockedByWriter(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

class ReplacementSink final : public ExportSink {
public:
    explicit ReplacementSink(const std::string& path) : file_(path) {}
    ~ReplacementSink() override { releaseOldFile(); }

    bool open(bool append, ExportOpenResult& result) {
        // A shared lock on the old file for the run: a writer in place is
        // refused while this run replaces the file (replacements share it).
        oldFile_ = ::open(file_.path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (oldFile_ >= 0 && ::flock(oldFile_, LOCK_SH | LOCK_NB) != 0) {
            releaseOldFile();
            result = ExportOpenResult::inUse;
            error_ = EWOULDBLOCK;
            return false;
        }
        const ReplaceResult begun = file_.begin();
        if (!begun.ok) {
            error_ = begun.error;
            result = ExportOpenResult::cannotOpen;
            return false;
        }
        if (append && !copyOldContent()) {
            result = ExportOpenResult::cannotOpen;
            return false;
        }
        result = ExportOpenResult::opened;
        return true;
    }

    bool write(const std::string& bytes) override {
        const ReplaceResult written = file_.write(bytes.data(), bytes.size());
        if (!written.ok) error_ = written.error;
        return written.ok;
    }

    bool finish() override {
        // A writer in place that created the file meanwhile keeps it.
        if (lockedByWriter(file_.path())) {
            file_.abandon();
            releaseOldFile();
            error_ = EWOULDBLOCK;
            return false;
        }
        const ReplaceResult done = file_.commit();
        releaseOldFile();
        if (!done.ok) {
            error_ = done.error;
            kept_ = done.temporaryPath;   // a refused rename keeps the rows there
        }
        return done.ok;
    }

    int error() const override { return error_; }
    std::string keptCopy() const override { return kept_; }

private:
    void releaseOldFile() {
        if (oldFile_ >= 0) ::close(oldFile_);
        oldFile_ = -1;
    }

    // The old file, copied piece by piece: appending never holds it whole.
    bool copyOldContent() {
        const int in = ::open(file_.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return errno == ENOENT;
        char buffer[1 << 16];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error_ = errno;
                ok = false;
            }
            if (n <= 0) break;
            const ReplaceResult written = file_.write(buffer, static_cast<std::size_t>(n));
            if (!written.ok) {
                error_ = written.error;
                ok = false;
                break;
            }
        }
        ::close(in);
        return ok;
    }

    FileReplacement file_;
    int oldFile_ = -1;   // the old file, held with a shared lock
    int error_ = 0;
    std::string kept_;
};

class InPlaceSink final : public ExportSink {
public:
    ~InPlaceSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

    bool open(const std::string& path, bool append, ExportOpenResult& result) {
        // Not O_TRUNC: the file must not be emptied before the lock shows
        // that no other writer has it.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = errno;
            result = ExportOpenResult::cannotOpen;
            return false;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            error_ = errno;
            result = errno == EWOULDBLOCK ? ExportOpenResult::inUse : ExportOpenResult::cannotOpen;
            return false;
        }
        const off_t end = append ? ::lseek(fd_, 0, SEEK_END) : 0;
        if (end < 0 || (!append && ::ftruncate(fd_, 0) != 0)) {
            error_ = errno;
            result = ExportOpenResult::cannotOpen;
            return false;
        }
        size_ = end;
        result = ExportOpenResult::opened;
        return true;
    }

    bool write(const std::string& bytes) override {
        if (faultAllowed(ReplaceStage::write) && writeAll(fd_, bytes.data(), bytes.size())) {
            size_ += static_cast<off_t>(bytes.size());
            return true;
        }
        error_ = errno;
        // Whatever part of the bytes landed is cut off: the file ends with
        // the last whole write.
        if (::ftruncate(fd_, size_) == 0) ::lseek(fd_, size_, SEEK_SET);
        return false;
    }

    bool finish() override {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) == 0) return true;
        error_ = errno;
        return false;
    }

    int error() const override { return error_; }

private:
    int fd_ = -1;
    off_t size_ = 0;
    int error_ = 0;
};

std::unique_ptr<ExportSink> openSink(const std::string& path, bool append, bool inPlace,
                                     ExportOpenResult& result, int& error) {
    result = ExportOpenResult::cannotOpen;
    error = ENOENT;
    if (path.empty()) return nullptr;
    if (inPlace) {
        auto sink = std::make_unique<InPlaceSink>();
        if (sink->open(path, append, result)) return sink;
        error = sink->error();
        return nullptr;
    }
    auto sink = std::make_unique<ReplacementSink>(path);
    if (sink->open(append, result)) return sink;
    error = sink->error();
    return nullptr;
}

}  // namespace

void installExportFileSinks() { dataFileHooks().openExportSink = openSink; }

}  // namespace dvx
