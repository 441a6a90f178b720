// The log file "sim.log": start-up failures and traces.
//
// The file lives in the user's state folder ($XDG_STATE_HOME/dravex, else
// ~/.local/state/dravex; DRAVEX_LOG_DIR names another folder); a batch run
// with an output folder (--output-dir) keeps its log there. Several runs may
// log at once: the file is only ever appended to, and each write is one or
// more whole lines in a single write, so no run's lines overwrite or split
// another's. A line is written as soon as it ends (the log survives a
// crash); a line not ended yet waits for its end, or for the log to close.
// When the file cannot be created, log writes are lost silently.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/util/messages.h"
#include "model/util/output_folder.h"

namespace dvx {

namespace {

constexpr int kLogFormatMax = 256;
// A line this long without its end is written as it stands.
constexpr std::size_t kPendingLineMax = 4096;

enum class LogState { notOpened, open, closed, failed };

struct SimLog {
    LogState state = LogState::notOpened;
    int fd = -1;
    std::string path;
    std::string pending;   // the start of a line not ended yet
};

SimLog& simLog() {
    static SimLog s;
    return s;
}

std::string logFolder() {
    if (const std::string& output = runOutputFolder(); !output.empty()) return output;
    if (const char* dir = std::getenv("DRAVEX_LOG_DIR"); dir && *dir) return dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::string(state) + "/dravex";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/dravex";
    return ".";
}

// Creates `folder` and its missing parents.
bool makeFolders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void writeAll(int fd, const char* data, std::size_t n);

void flushPending(SimLog& log) {
    if (log.fd >= 0 && !log.pending.empty()) writeAll(log.fd, log.pending.data(), log.pending.size());
    log.pending.clear();
}

// Opens the log for the next write, always appending (another run may be
// logging to the same file). A log whose folder changed (an output folder
// set for the run) is opened again there.
bool ensureLogOpen() {
    SimLog& log = simLog();
    const std::string folder = logFolder();
    if (log.state == LogState::open) {
        if (log.path == folder + "/sim.log") return true;
        flushPending(log);
        ::close(log.fd);
        log.fd = -1;
    } else if (log.state == LogState::failed) {
        return false;
    }
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    log.path = folder + "/sim.log";
    log.fd = makeFolders(folder) ? ::open(log.path.c_str(), flags, 0644) : -1;
    log.state = log.fd >= 0 ? LogState::open : LogState::failed;
    return log.fd >= 0;
}

void writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;  // the log loses what it cannot write
        data += done;
        n -= static_cast<std::size_t>(done);
    }
}

// Cuts `fmt` to at most kLogFormatMax characters without leaving a
// conversion that the cut split in two.
void cutFormat(char* out, const char* fmt) {
    std::size_t n = std::strlen(fmt);
    if (n > kLogFormatMax) n = kLogFormatMax;
    std::memcpy(out, fmt, n);
    out[n] = '\0';
    std::size_t i = 0;
    while (i < n) {
        if (out[i] != '%') { ++i; continue; }
        std::size_t j = i + 1;
        if (j < n && out[j] == '%') { i = j + 1; continue; }
        while (j < n && std::strchr("-+ #0123456789.*hlLqjzt'", out[j])) ++j;
        if (j >= n) {
            out[i] = '\0';
            return;
        }
        i = j + 1;
    }
}

void logFormatted(const char* fmt, va_list args) {
    if (!ensureLogOpen()) return;
    char format[kLogFormatMax + 1];
    cutFormat(format, fmt ? fmt : "");
    char text[kLogFormatMax + 1];
    formatMessage(text, sizeof text, format, args);
    // Whole lines only: what ends a line goes out with the start held back.
    SimLog& log = simLog();
    log.pending += text;
    const std::size_t end = log.pending.rfind('\n');
    if (end != std::string::npos) {
        writeAll(log.fd, log.pending.data(), end + 1);
        log.pending.erase(0, end + 1);
    }
    if (log.pending.size() >= kPendingLineMax) flushPending(log);
}

void logLine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logFormatted(fmt, args);
    va_end(args);
}

}  // namespace

const char* logFilePath() {
    SimLog& log = simLog();
    if (log.state != LogState::open) log.path = logFolder() + "/sim.log";
    return log.path.c_str();
}

void closeLog() {
    SimLog& log = simLog();
    if (log.state != LogState::open) return;
    flushPending(log);
    ::close(log.fd);
    log.fd = -1;
    log.state = LogState::closed;
}

int logAndClose(int line, int result) {
    logLine("Returning from line %d\n", line);
    closeLog();
    return result;
}

void resetLogForTests() {
    closeLog();
    simLog() = SimLog{};
}

}  // namespace dvx

extern "C" void _SIMLOG(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    dvx::logFormatted(fmt, args);
    va_end(args);
}
