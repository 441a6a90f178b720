/*
 * Writes the freedesktop menu files that give an installed program its own group of launchers in
 * the desktop's application menu. A directory entry and a merged menu file describe the group, and
 * each launcher joins it through an X-Dravex category built from the group's slug. The group name
 * is kept between calls, so createGroup has to come before addItem, and exitProgramManager ends
 * the group after refreshing the desktop database. Text is escaped separately for each format it
 * passes through.
 */
#include "install/desktop_groups.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "install/path_codes.h"

extern char** environ;

namespace dvx::install {

namespace {

// A variable that is set but empty counts as unset, so the fallback applies.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Creates parents first by recursion; the test against dir ends it when a path is its own parent.
// The mkdir result is ignored because the directory may already exist; a real failure surfaces
// when writeFile opens its file.
void makeDirectories(const std::string& dir) {
    if (dir.empty()) return;
    std::string parent = directoryPart(dir);
    if (!parent.empty() && parent != dir) makeDirectories(parent);
    ::mkdir(dir.c_str(), 0755);
}

bool writeFile(const std::string& path, const std::string& text) {
    makeDirectories(directoryPart(path));
    std::string tmp = path + ".new";
    {
        // The inner scope closes the stream before the rename, so a reader of path sees the old
        // file or the complete new one.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// The entry format's string escapes (backslash and line breaks).
std::string entryString(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

std::string execWord(const std::string& word) {
    // An empty word must be quoted, or it would vanish from the command line.
    bool needsQuotes = word.empty();
    for (char c : word)
        if (std::string(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string::npos) needsQuotes = true;
    std::string out;
    for (char c : word) {
        // A single % would start a field code in an Exec line, so it is doubled whether or not the
        // word is quoted.
        if (c == '%') out += "%%";
        else if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out += std::string("\\") + c;
        else out += c;
    }
    return needsQuotes ? "\"" + out + "\"" : out;
}

std::string xmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

DesktopFolders defaultDesktopFolders() {
    std::string home = envOr("HOME", "/tmp");
    return {envOr("XDG_DATA_HOME", home + "/.local/share"), envOr("XDG_CONFIG_HOME", home + "/.config")};
}

// Runs of other characters collapse to one dash, and none is kept at either end: "My Tools (2)"
// gives "my-tools-2". Names with equal slugs share the same files.
std::string menuSlug(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "group" : out;
}

std::string desktopExec(const std::string& program, const std::string& argument) {
    std::string exec = execWord(program);
    if (!argument.empty()) exec += " " + execWord(argument);
    // The second escaping pass doubles the backslashes execWord added: a$b becomes "a\$b", then
    // "a\\$b" in the file.
    return entryString(exec);
}

bool DesktopGroups::createGroup(const std::string& name) {
    group_ = name;
    std::string slug = menuSlug(name);
    bool ok = writeFile(joinPath(folders_.dataHome, "desktop-directories/dravex-" + slug + ".directory"),
                        "[Desktop Entry]\nType=Directory\nName=" + entryString(name) + "\n");
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + xmlText(name) +
        "</Name>\n    <Directory>dravex-" + slug + ".directory</Directory>\n    <Include>\n      <Category>X-Dravex-" +
        slug + "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
    // The write stands before && so that it is attempted even when the directory entry failed.
    ok = writeFile(joinPath(folders_.configHome, "menus/applications-merged/dravex-" + slug + ".menu"), menu) && ok;
    return ok;
}

bool DesktopGroups::addItem(const std::string& program, const std::string& argument, const std::string& title) {
    if (group_.empty()) return false;
    std::string slug = menuSlug(group_);
    std::string text = "[Desktop Entry]\nType=Application\nName=" + entryString(title) +
                       "\nExec=" + desktopExec(program, argument) + "\nTerminal=false\nCategories=X-Dravex-" + slug +
                       ";\n";
    return writeFile(joinPath(folders_.dataHome, "applications/dravex-" + slug + "-" + menuSlug(title) + ".desktop"),
                     text);
}

void DesktopGroups::exitProgramManager() {
    std::string apps = joinPath(folders_.dataHome, "applications");
    std::vector<std::string> words = {"update-desktop-database", "-q", apps};
    std::vector<char*> argv;
    // These pointers refer into words, which must stay unchanged until the spawn.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // From here addItem returns false until createGroup names another group.
    group_.clear();
}

}  // namespace dvx::install
