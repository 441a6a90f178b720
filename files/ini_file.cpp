#include "files/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace dvx {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// One line of the text: [begin, contentEnd) is the line without its ending,
// [contentEnd, end) the ending ("\n", "\r\n" or nothing on the last line).
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        std::size_t contentEnd = nl == std::string_view::npos ? text.size() : nl;
        if (contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back({pos, contentEnd, end});
        pos = end;
    }
    return lines;
}

enum class LineKind { other, header, key };

struct ParsedLine {
    LineKind kind = LineKind::other;
    std::string_view name;   // section name or key name
    std::string_view value;  // value of a key line
};

ParsedLine parseLine(std::string_view content) {
    ParsedLine parsed;
    std::string_view s = trimBlanks(content);
    if (s.empty() || s.front() == ';') return parsed;
    if (s.front() == '[') {
        std::string_view name = s.substr(1);
        std::size_t close = name.find(']');
        if (close != std::string_view::npos) name = name.substr(0, close);
        parsed.kind = LineKind::header;
        parsed.name = trimBlanks(name);
        return parsed;
    }
    std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) return parsed;
    parsed.kind = LineKind::key;
    parsed.name = trimBlanks(s.substr(0, eq));
    parsed.value = trimBlanks(s.substr(eq + 1));
    return parsed;
}

// Where a key is, or would go, in a text.
struct KeyLocation {
    int headerLine = -1;   // first header of the section; -1 when missing
    int lastKeyLine = -1;  // last key line of that section
    int keyLine = -1;      // first line of the key; -1 when missing
    std::string_view keyName;  // spelling of the key in the file
    std::string_view value;
};

KeyLocation locateKey(std::string_view text, const std::vector<Line>& lines,
                      std::string_view section, std::string_view key) {
    KeyLocation where;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const Line& line = lines[i];
        ParsedLine parsed = parseLine(text.substr(line.begin, line.contentEnd - line.begin));
        if (parsed.kind == LineKind::header) {
            if (inSection) break;  // the first section of that name ended
            if (sameName(parsed.name, section)) {
                inSection = true;
                where.headerLine = i;
            }
        } else if (parsed.kind == LineKind::key && inSection) {
            where.lastKeyLine = i;
            if (where.keyLine < 0 && sameName(parsed.name, key)) {
                where.keyLine = i;
                where.keyName = parsed.name;
                where.value = parsed.value;
            }
        }
    }
    return where;
}

// True when the line ends with "\n". The last line may end without one,
// or with a lone "\r", which a reader drops but which ends no line.
bool endsLine(std::string_view text, const Line& line) {
    return line.end > line.contentEnd && text[line.end - 1] == '\n';
}

// What ends the line before text is added after it: nothing when it ends
// with "\n", "\n" after a lone "\r" (completing a cut "\r\n"), else `eol`.
std::string_view endingToAdd(std::string_view text, const Line& line, std::string_view eol) {
    if (endsLine(text, line)) return {};
    return line.end > line.contentEnd ? std::string_view("\n") : eol;
}

std::string_view lineEndingOf(std::string_view text, const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (endsLine(text, line)) return text.substr(line.contentEnd, line.end - line.contentEnd);
    return "\n";
}

// Reads the whole file. Nothing when the file is missing (`missing` true) or
// cannot be read (`missing` false).
std::optional<std::string> readWholeFile(const std::string& path, bool& missing) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;  // a directory or a read error
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Replaces the file at `path` by `text` through a temporary file in the same
// folder, so that the file is either the old or the new text, never a part.
bool replaceFileAtomically(const std::string& path, std::string_view text, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

std::optional<std::string> findIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    std::vector<Line> lines = splitLines(text);
    KeyLocation where = locateKey(text, lines, section, key);
    if (where.keyLine < 0) return std::nullopt;
    return std::string(where.value);
}

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    std::vector<Line> lines = splitLines(text);
    KeyLocation where = locateKey(text, lines, section, key);
    std::string_view eol = lineEndingOf(text, lines);
    std::string result;
    result.reserve(text.size() + key.size() + value.size() + section.size() + 8);

    if (where.keyLine >= 0) {
        const Line& line = lines[where.keyLine];
        result.append(text.substr(0, line.begin));
        result.append(where.keyName).append("=").append(value);
        result.append(text.substr(line.contentEnd));
        return result;
    }
    if (where.headerLine >= 0) {
        const Line& after = lines[where.lastKeyLine >= 0 ? where.lastKeyLine : where.headerLine];
        result.append(text.substr(0, after.end));
        result.append(endingToAdd(text, after, eol));  // the last line may have none
        result.append(key).append("=").append(value).append(eol);
        result.append(text.substr(after.end));
        return result;
    }
    result.append(text);
    if (!text.empty()) {
        const Line& last = lines.back();
        result.append(endingToAdd(text, last, eol));
        if (!trimBlanks(text.substr(last.begin, last.contentEnd - last.begin)).empty())
            result.append(eol);  // a blank line before the new section
    }
    result.append("[").append(section).append("]").append(eol);
    result.append(key).append("=").append(value).append(eol);
    return result;
}

bool isStorableIniSection(std::string_view section) {
    return !section.empty() && trimBlanks(section).size() == section.size() &&
           section.find_first_of("[]\r\n") == std::string_view::npos;
}

bool isStorableIniAssignment(std::string_view key, std::string_view value) {
    auto hasLineBreak = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    if (key.empty() || trimBlanks(key).size() != key.size()) return false;
    if (key.front() == '[' || key.front() == ';') return false;
    if (key.find('=') != std::string_view::npos) return false;
    return !hasLineBreak(key) && !hasLineBreak(value);
}

std::optional<std::string> readIniValue(const std::string& path, std::string_view section,
                                        std::string_view key) {
    bool missing = false;
    std::optional<std::string> text = readWholeFile(path, missing);
    if (!text) return std::nullopt;
    return findIniValue(*text, section, key);
}

bool writeIniValues(const std::string& path, std::string_view section,
                    const std::vector<IniAssignment>& assignments) {
    if (path.empty()) return false;
    if (!isStorableIniSection(section)) return false;
    for (const IniAssignment& a : assignments)
        if (!isStorableIniAssignment(a.first, a.second)) return false;

    // A symbolic link stays a link: the file it points to is replaced.
    std::error_code ec;
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
        target = resolved;
    }
    const std::string targetPath = target.string();

    bool missing = false;
    std::optional<std::string> old = readWholeFile(targetPath, missing);
    if (!old && !missing) return false;

    std::string text = old ? *old : std::string();
    for (const IniAssignment& a : assignments) text = withIniValue(text, section, a.first, a.second);
    if (old && text == *old) return true;

    mode_t mode = newFileMode();
    struct stat info {};
    if (old && ::stat(targetPath.c_str(), &info) == 0) mode = info.st_mode & 07777;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return false;
    }
    return replaceFileAtomically(targetPath, text, mode);
}

bool writeIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
    return writeIniValues(path, section, {IniAssignment(std::string(key), std::string(value))});
}

}  // namespace dvx
