#include "install/setup_script.h"

#include <cctype>

namespace dvx::install {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for most negative values, which a plain char
    // can hold.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// One physical line without comment, blanks (outside quotes) and CR.
std::string normaliseLine(const std::string& line) {
    std::string out;
    // The state starts afresh on each line, so an unclosed quote protects only the rest of its own
    // line. For example, a = "x ; y" ; note becomes a="x ; y".
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == ';') {
            break;
        } else if (c == '\r') {
            continue;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// Position of the first unquoted `what` at or after `from`, or npos.
size_t findUnquoted(const std::string& s, char what, size_t from = 0) {
    // Quote counting begins at the start position, which must therefore lie outside quotes.
    bool quoted = false;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        else if (!quoted && s[i] == what) return i;
    }
    return std::string::npos;
}

std::string trimBlanksAndQuotes(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '"')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '"')) --e;
    return s.substr(b, e - b);
}

std::string withoutQuotes(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '"') out += c;
    return out;
}

// Splits the part after the key (or the whole entry) at unquoted commas.
std::vector<std::string> splitValues(const std::string& rest) {
    // N commas give N + 1 values, so the result is never empty and entryField may call front() on
    // it. a,,b gives a, an empty value and b.
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        size_t comma = findUnquoted(rest, ',', start);
        values.push_back(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

}  // namespace

bool entryHasKey(const std::string& entry) {
    size_t eq = findUnquoted(entry, '=');
    size_t comma = findUnquoted(entry, ',');
    // A comma before the "=" means a list without a key: a,b=c has none, k=a,b has the key k.
    return eq != std::string::npos && (comma == std::string::npos || eq < comma);
}

std::optional<std::string> entryField(const std::string& entry, int index) {
    if (index < 0) return std::nullopt;
    std::vector<std::string> fields;
    if (entryHasKey(entry)) {
        size_t eq = findUnquoted(entry, '=');
        fields.push_back(entry.substr(0, eq));
        for (auto& v : splitValues(entry.substr(eq + 1))) fields.push_back(v);
    } else {
        // Without a key the first value doubles as field 0 and field 1.
        auto values = splitValues(entry);
        fields.push_back(values.front());
        for (auto& v : values) fields.push_back(v);
    }
    if (static_cast<size_t>(index) >= fields.size()) return std::nullopt;
    return trimBlanksAndQuotes(withoutQuotes(fields[static_cast<size_t>(index)]));
}

SetupScript SetupScript::fromText(const std::string& text) {
    SetupScript script;
    script.sections_.push_back({"", {}, {}, 0});  // entries before the first section
    size_t pos = 0;
    int lineNumber = 0;
    while (pos <= text.size()) {
        ++lineNumber;
        size_t nl = text.find('\n', pos);
        std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        std::string line = normaliseLine(raw);
        // The old end-of-file character ends the text.
        if (size_t eof = line.find('\x1a'); eof != std::string::npos) {
            line.resize(eof);
            pos = text.size() + 1;
        }
        if (line.empty()) continue;
        if (line[0] == '[') {
            // Quotes keep the blanks of a name such as ["Dravex Tools"];
            // the name itself is the text without them.
            size_t close = findUnquoted(line, ']', 1);
            std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            script.sections_.push_back({withoutQuotes(name), {}, {}, lineNumber});
        } else {
            script.sections_.back().entries.push_back(line);
            script.sections_.back().lines.push_back(lineNumber);
        }
    }
    return script;
}

// Of several sections with the same name the first wins. The pointer refers into sections_, so it
// lives no longer than the script.
const ScriptSection* SetupScript::section(const std::string& name) const {
    for (const auto& s : sections_)
        if (!s.name.empty() && equalsIgnoreCase(s.name, name)) return &s;
    return nullptr;
}

std::optional<std::string> SetupScript::value(const std::string& sectionName, const std::string& key) const {
    const ScriptSection* s = section(sectionName);
    if (!s) return std::nullopt;
    for (const auto& entry : s->entries) {
        size_t eq = findUnquoted(entry, '=');
        if (eq == std::string::npos) continue;
        if (!equalsIgnoreCase(entry.substr(0, eq), key)) continue;
        std::string rest = entry.substr(eq + 1);
        // A list keeps its quotes so that it can still be split correctly: k=a,"b,c" returns
        // a,"b,c", while k="b c" returns b c.
        if (findUnquoted(rest, ',') != std::string::npos || findUnquoted(rest, '=') != std::string::npos)
            return rest;
        return trimBlanksAndQuotes(rest);
    }
    return std::nullopt;
}

std::optional<std::string> SetupScript::reference(const std::string& text) const {
    // Splitting at the last dot lets section names contain dots, but not keys. A text with nothing
    // before or after that dot is no reference.
    size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return std::nullopt;
    return value(text.substr(0, dot), text.substr(dot + 1));
}

}  // namespace dvx::install
