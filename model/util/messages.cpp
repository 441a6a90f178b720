// Message boxes in four severities and the assertion box.
//
// Every box goes through host().messageBox(text, style); the host captions it
// with the product name. A text is formatted only when it contains '%', so
// callers may pass any text (a file name, a user's label) as the format.
// Shown texts are at most kMessageMax characters; longer ones are cut.
#include "model/util/messages.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/util/host.h"
#include "model/util/recovery.h"

namespace dvx {

namespace {

// One entry of the string table: the texts shown by number through _MBOX
// with DVX_MB_HELP.
struct StringTableEntry {
    int id;
    const char* text;
};

// Modules add their numbered texts here.
constexpr StringTableEntry kStringTable[] = {
    {0, ""},
};

// The message buffer: kMessageMax characters and the terminating zero.
using MessageText = char[kMessageMax + 1];

int showFormatted(unsigned style, const char* fmt, va_list args) {
    MessageText text;
    formatMessage(text, sizeof text, fmt, args);
    return host().messageBox(text, style);
}

const char* baseName(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

const char* stringTableText(int id) {
    for (const StringTableEntry& e : kStringTable)
        if (e.id == id) return e.text;
    return "";
}

void formatMessage(char* out, int size, const char* fmt, va_list args) {
    if (!out || size <= 0) return;
    if (!fmt) fmt = "";
    if (std::strchr(fmt, '%')) {
        std::vsnprintf(out, static_cast<std::size_t>(size), fmt, args);
        return;
    }
    std::size_t n = std::strlen(fmt);
    if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
    std::memcpy(out, fmt, n);
    out[n] = '\0';
}

void errorMessage(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    showFormatted(DVX_MB_OK | DVX_MB_ICONHAND | DVX_MB_SYSTEMMODAL, fmt, args);
    va_end(args);
}

void assertionFailed(const char* condition, const char* file, int line) {
    MessageText text;
    std::snprintf(text, sizeof text, "Assert fail(%s), file %s, line %d",
                  condition ? condition : "", baseName(file), line);
    int answer = host().messageBox(text, DVX_MB_ABORTRETRYIGNORE | DVX_MB_ICONHAND);
    if (answer == DVX_IDABORT) {
        closeLog();
        std::_Exit(kAssertAbortExitCode);
    }
}

}  // namespace dvx

extern "C" {

int _MBOX(unsigned style, const char* fmt, ...) {
    const char* text = fmt;
    if (style & DVX_MB_HELP) {
        // The caller passed the number of a string-table text in place of
        // the format.
        int id = static_cast<int>(reinterpret_cast<std::intptr_t>(fmt));
        text = dvx::stringTableText(id);
        style &= ~DVX_MB_HELP;
    }
    va_list args;
    va_start(args, fmt);
    int answer = dvx::showFormatted(style, text, args);
    va_end(args);
    return answer;
}

void _WINMSG(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    dvx::showFormatted(DVX_MB_OK, fmt, args);
    va_end(args);
}

int _DEBMSG(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int answer = dvx::showFormatted(DVX_MB_ABORTRETRYIGNORE, fmt, args);
    va_end(args);
    // Without a recovery point nothing could catch the unwind; the caller
    // then sees the Abort answer instead of the program ending.
    if (answer == DVX_IDABORT && dvx::recoveryPointActive()) dvx::unwindToRecoveryPoint();
    return answer;
}

}  // extern "C"
