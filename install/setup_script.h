// The setup script "appsetup.inf": read whole, normalised into entries, and
// looked up by section and key.
//
// Normalisation: text from ";" to the end of a line goes; blanks and tabs go
// except inside double quotes (the quotes stay); carriage returns, blank
// lines and leading white space disappear. Each remaining line is one entry;
// a line starting with "[" opens a section named by the text between the
// brackets (compared without regard to case).
//
// Entry fields: "key=value1,value2,..." (field 0 is the key, field 1 the
// first value). Double quotes protect "," and "=" inside a value and are
// removed when a field is extracted.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dvx::install {

struct ScriptSection {
    std::string name;                  // as written, without the brackets
    std::vector<std::string> entries;  // normalised lines, quotes kept
    std::vector<int> lines;            // each entry's line in the file, from 1
    int line = 0;                      // the line of the section's heading
};

class SetupScript {
public:
    // Normalises `text` (the whole file).
    static SetupScript fromText(const std::string& text);

    // The section of that name (case-insensitive), or null.
    const ScriptSection* section(const std::string& name) const;

    // The value of the first entry of `section` whose key is `key`
    // (case-insensitive): the whole rest of the entry when it holds an
    // unquoted "," or "=", otherwise the rest trimmed of blanks and quotes.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

    // A "section.key" reference: the key after the last "." in the section
    // named by the text before it ("needed.space.minspace").
    std::optional<std::string> reference(const std::string& text) const;

    const std::vector<ScriptSection>& sections() const { return sections_; }

private:
    std::vector<ScriptSection> sections_;
};

// Field `index` of an entry (0 = the key when the entry has one; without a
// "=" field 0 is the first value too). Quotes are removed, leading and
// trailing blanks and quotes trimmed. Missing fields are nullopt.
std::optional<std::string> entryField(const std::string& entry, int index);

// True when the entry starts with a key followed by "=".
bool entryHasKey(const std::string& entry);

bool equalsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace dvx::install
