/*
 * Turns numeric copy and expansion error codes into the sentences shown to the user. Both lookups
 * are plain switches with a fallback, so a code without a text still yields a message.
 */
#include "install/messages.h"

#include <cstdio>

namespace dvx::install {

namespace {

// A null result means the code has no text here; copyErrorMessage then picks the fallback.
const char* copyErrorString(int code) {
    switch (code) {
        case 2: return "File not found; unable to copy file";
        case 3: return "Path not found; unable to copy file";
        case 4: return "Too many open files";
        case 5: return "Access denied; unable to copy file";
        case 8: return "Insufficient memory";
        case 15: return "Disk drive invalid";
        case 29: return "Write error; unable to copy file";
        case 32: return "Network error; unable to copy file";
        default: return nullptr;
    }
}

}  // namespace

std::string copyErrorMessage(int code, const std::string& path, bool lowSpace) {
    std::string text;
    if (const char* s = copyErrorString(code)) {
        text = s;
    } else if (code > 32) {
        // Codes above 32 share the network text, so 53 reads like 32, while a gap below, such as
        // 6, becomes "DOS Error #6".
        text = copyErrorString(32);
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "DOS Error #%d", code);
        text = buf;
    }
    text += "\n";
    // The hint ends in its own newline, so the path still starts a line. For codes other than 29
    // lowSpace changes nothing.
    if (code == 29 && lowSpace) text += kLowSpace;
    text += path;
    return text;
}

std::string expansionErrorText(int lzError) {
    switch (lzError) {
        case -1: return "Bad src handle";
        case -2: return "Bad dst handle";
        case -3: return "Read Error";
        case -4: return "Destination disk out of space";
        case -5: return "Insufficient memory";
        case -6: return "Bad global handle";
        case -7: return "Bad input param";
        case -8: return "Unknown compression algorithm";
        default: return "?";
    }
}

std::string expansionFailure(int lzError) { return "Install failed. " + expansionErrorText(lzError) + "."; }

}  // namespace dvx::install
