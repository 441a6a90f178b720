/*
 * Reads and updates single entries of a settings file. Both operations load the whole file as
 * lines and walk them with the same two classifiers, isSectionLine first and keyOfLine second, so
 * a header is not mistaken for a key. A write changes the list in memory, then saves it to a
 * neighbouring file that is renamed over the original.
 */
#include "install/profile_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "install/setup_script.h"

namespace dvx::install {

namespace {

// A file that cannot be opened gives no lines, so a read finds nothing and a write starts a new
// file.
std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so the carriage return of a CR LF line has to be dropped here or
        // it would cling to the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Text after the closing bracket is ignored, and blanks inside are trimmed: "[ Main ] x" names
// "Main".
bool isSectionLine(const std::string& line, std::string* name) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    if (name) *name = trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first "=", so "a=b=c" has the key "a". Lines starting with ";" are not keys.
bool keyOfLine(const std::string& line, std::string* key) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = trim(t.substr(0, eq));
    return true;
}

}  // namespace

std::optional<std::string> readProfileString(const std::string& file, const std::string& section,
                                             const std::string& key) {
    bool inSection = false;
    for (const auto& line : readLines(file)) {
        std::string name, k;
        if (isSectionLine(line, &name)) {
            inSection = equalsIgnoreCase(name, section);
        } else if (inSection && keyOfLine(line, &k) && equalsIgnoreCase(k, key)) {
            // keyOfLine has made sure there is an "=". An empty value comes back as an empty
            // string, unlike a missing key.
            return trim(line.substr(line.find('=') + 1));
        }
    }
    return std::nullopt;
}

bool writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    auto lines = readLines(file);
    const std::string entry = key + "=" + value;
    // Header index and index of the next header; -1 means not met. An end of -1 after the loop
    // means the section runs to the end of the file.
    int sectionStart = -1, sectionEnd = -1;
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k;
        if (isSectionLine(lines[i], &name)) {
            // The end is tested before the start is set; the other way round, the section's own
            // header would also close it.
            if (sectionStart >= 0 && sectionEnd < 0) sectionEnd = static_cast<int>(i);
            if (sectionStart < 0 && equalsIgnoreCase(name, section)) sectionStart = static_cast<int>(i);
        } else if (sectionStart >= 0 && sectionEnd < 0 && keyOfLine(lines[i], &k) && equalsIgnoreCase(k, key)) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            if (!lines.empty() && !lines.back().empty()) lines.push_back("");
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            // For "[a]", "x=1", "", "[b]" the end is 3; the blank line moves it to 2, so the entry
            // lands right after "x=1".
            size_t at = sectionEnd < 0 ? lines.size() : static_cast<size_t>(sectionEnd);
            // Keep the blank line that separates the next section.
            while (at > static_cast<size_t>(sectionStart) + 1 && trim(lines[at - 1]).empty()) --at;
            lines.insert(lines.begin() + static_cast<long>(at), entry);
        }
    }
    std::string tmp = file + ".new";
    {
        // The inner block closes the stream before the rename. Until then the old file is
        // untouched, so a failed write loses nothing.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const auto& l : lines) out << l << "\n";
        // Flushing first brings errors of buffered output to light before the check below.
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

}  // namespace dvx::install
