/*
 * Keeps a crash copy of the modified diagram on disk and finds the copies that ended programs left
 * behind. Each copy is a pair of files named after the process id, and that name is also how the
 * scan for orphans tells whether the owner still runs. One process-wide record holds the diagram's
 * file stamp and whether this program has written a copy. stampDiagramFile must run after the
 * current file name is set, since writeRecoveryCopy stores the stamp's time only when the paths
 * agree.
 */
#include "files/recovery_copies.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "files/diagram_writer.h"
#include "model/util/safe_file_replace.h"
#include "files/settings.h"
#include "model/shell_state.h"

namespace dvx {

namespace fs = std::filesystem;

namespace {

struct RecoveryRecord {
    bool written = false;
    DiagramFileStamp stamp;
};

RecoveryRecord& record() {
    static RecoveryRecord r;
    return r;
}

std::string ownStem() { return recoveryFolder() + "/" + std::to_string(::getpid()); }

// Signal 0 delivers nothing and only tests whether the process exists; EPERM means it exists but
// may not be signalled. Ids of 0 and below are refused because kill would take them as process
// groups.
bool processRunning(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::int64_t parseNumber(const std::string& line) {
    char* end = nullptr;
    const long long v = std::strtoll(line.c_str(), &end, 10);
    return end == line.c_str() ? 0 : static_cast<std::int64_t>(v);
}

}  // namespace

bool parseRecoveryInfo(const std::string& text, RecoveryCopy& copy) {
    std::istringstream in(text);
    std::string name, written, stamp;
    std::getline(in, name);
    std::getline(in, written);
    std::getline(in, stamp);
    // Only the name needs its carriage return removed; the number parser stops at it by itself.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.empty()) return false;
    copy.diagramName = name;
    copy.writtenAt = parseNumber(written);
    copy.fileModifiedAt = parseNumber(stamp);
    return true;
}

std::string recoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // A relative XDG_STATE_HOME is ignored, so the folder does not depend on the working
    // directory.
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "/tmp") + "/.local/state";
    }
    return base + "/dravex/recovery";
}

int autoSaveSeconds() {
    int seconds = kDefaultAutoSaveSeconds;
    // A missing or empty key leaves the default in place.
    readSettingInt(kAutoSaveKey, seconds);
    return seconds > 0 ? seconds : 0;
}

std::int64_t fileModificationTime(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return 0;
    // In nanoseconds, unlike the copy's writing time: 2 s and 5 ns give 2000000005. Compare it
    // only with other values from this function.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

DiagramFileStamp& diagramFileStamp() { return record().stamp; }

void stampDiagramFile() {
    DiagramFileStamp& s = record().stamp;
    s.path = currentFileName();
    s.modified = fileModificationTime(s.path);
    s.fromRecovery = false;
}

bool writeRecoveryCopy() {
    if (!diagramModified()) return false;
    std::error_code ec;
    fs::create_directories(recoveryFolder(), ec);
    if (ec) return false;
    const DiagramFileStamp& s = record().stamp;
    std::ostringstream info;
    // A stamp that belongs to another path says nothing about this file, so 0 is stored instead.
    info << currentFileName() << '\n'
         << static_cast<long long>(std::time(nullptr)) << '\n'
         << static_cast<long long>(s.path == currentFileName() ? s.modified : 0) << '\n';
    const std::string stem = ownStem();
    // The text first: an info file always has its copy beside it.
    if (!replaceFileSafely(stem + ".dvx", diagramFileText(true)).ok) return false;
    if (!replaceFileSafely(stem + ".info", info.str()).ok) return false;
    record().written = true;
    return true;
}

void removeRecoveryCopy() {
    RecoveryRecord& r = record();
    // Without a copy written by this process, files under the same id may be left from an earlier
    // process and are not touched.
    if (!r.written) return;
    const std::string stem = ownStem();
    std::error_code ec;
    // The info file goes first, the reverse of writing, so an interruption between the two
    // removals leaves no info file without its copy.
    fs::remove(stem + ".info", ec);
    fs::remove(stem + ".dvx", ec);
    r.written = false;
}

std::vector<RecoveryCopy> orphanedRecoveryCopies() {
    std::vector<RecoveryCopy> found;
    std::error_code ec;
    // If the folder cannot be opened, the error code makes this an end iterator and the result is
    // empty.
    for (const fs::directory_entry& e : fs::directory_iterator(recoveryFolder(), ec)) {
        const fs::path p = e.path();
        if (p.extension() != ".info") continue;
        const std::string stem = p.stem().string();
        // Only names made of digits can be process ids; "notes.info" is passed over.
        if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // This also skips the copy of the calling program itself.
        if (processRunning(std::strtol(stem.c_str(), nullptr, 10))) continue;
        fs::path copy = p;
        copy.replace_extension(".dvx");
        if (!fs::is_regular_file(copy, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RecoveryCopy found1;
        if (!parseRecoveryInfo(text, found1)) continue;
        found1.copyPath = copy.string();
        found1.infoPath = p.string();
        found.push_back(std::move(found1));
    }
    std::sort(found.begin(), found.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.writtenAt < b.writtenAt; });
    return found;
}

void discardRecoveryCopy(const RecoveryCopy& copy) {
    std::error_code ec;
    fs::remove(copy.infoPath, ec);
    fs::remove(copy.copyPath, ec);
}

// Resets only the state in memory; files already written stay on disk.
void resetRecoveryCopiesForTests() { record() = RecoveryRecord{}; }

}  // namespace dvx
