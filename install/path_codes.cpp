/*
 * Turns the script's coded paths into native ones. resolvePath splits off the code, converts the
 * rest, picks the base directory for the code and joins the two. Disk codes go through
 * diskDirectory, which searches the script's disk section anew on each call. The work is on text
 * alone: no step checks that a path exists.
 */
#include "install/path_codes.h"

#include <cstdlib>
#include <filesystem>

namespace dvx::install {

// The first character may be anything, so "C:\X" counts as coded too; resolvePath then looks for a
// disk C.
bool hasPathCode(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

char diskCodeOf(const std::string& path) { return hasPathCode(path) ? path[0] : '\0'; }

std::string nativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    // Tested after the slash conversion, so "~\x" matches as well. Without a HOME value the tilde
    // stays in the path.
    if (out == "~" || out.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home) out = std::string(home) + out.substr(1);
    }
    return out;
}

std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    std::string left = a, right = b;
    while (left.size() > 1 && left.back() == '/') left.pop_back();
    size_t skip = 0;
    while (skip < right.size() && right[skip] == '/') ++skip;
    right = right.substr(skip);
    if (right.empty()) return left;
    // A root on the left already is the separator: "/" and "x" give "/x", not "//x".
    return left == "/" ? "/" + right : left + "/" + right;
}

std::string fileNamePart(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file directly under the root, "/x", gives an empty string, just as a bare name does.
std::string directoryPart(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

namespace {

// "a/b/../c" as "a/c", so that the folders shown to the user read plainly.
std::string normalised(const std::string& path) {
    std::string s = std::filesystem::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// isDisk separates a disk whose directory comes out empty from a code that is no disk; the
// returned string alone could not.
std::string diskDirectory(const PathContext& ctx, char code, bool& isDisk) {
    isDisk = false;
    if (!ctx.script) return {};
    const ScriptSection* disks = ctx.script->section("disks");
    if (!disks) return {};
    for (const auto& entry : disks->entries) {
        if (!entryHasKey(entry)) continue;
        auto key = entryField(entry, 0);
        if (!key || key->size() != 1 || !equalsIgnoreCase(*key, std::string(1, code))) continue;
        isDisk = true;
        std::string dir = nativePath(entryField(entry, 1).value_or(""));
        // With source "/cd/disk1", the field ".\disk1" gives "/cd/disk1" because the source
        // already ends in it, and "..\disk2" is joined and normalised to "/cd/disk2".
        if (dir.empty() || dir[0] == '.') {
            std::string relative = dir;
            while (relative.rfind("./", 0) == 0) relative = relative.substr(2);
            if (relative == ".") relative.clear();
            std::string src = ctx.source;
            while (src.size() > 1 && src.back() == '/') src.pop_back();
            if (relative.empty() || endsWith(src, relative)) return src;
            return normalised(joinPath(src, relative));
        }
        return dir;
    }
    return {};
}

}  // namespace

std::string resolvePath(const PathContext& ctx, const std::string& path) {
    if (!hasPathCode(path)) return nativePath(path);
    char code = path[0];
    std::string rest = nativePath(path.substr(2));
    // The fixed codes are decided before the disk list, so a disk keyed "0" or "*" is not reached
    // from here.
    switch (code) {
        case '*': return joinPath(ctx.settingsFolder, rest);
        case '0': return joinPath(ctx.destination, rest);
        case '@': return rest;
        default: break;
    }
    bool isDisk = false;
    std::string dir = diskDirectory(ctx, code, isDisk);
    if (!isDisk) return nativePath(path);
    return joinPath(dir, rest);
}

}  // namespace dvx::install
