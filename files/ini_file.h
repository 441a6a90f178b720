// Key reader and writer for settings files of the private-profile kind.
//
// File layout, line by line:
//
//   line                      meaning
//   ------------------------  --------------------------------------------
//   [name]                    starts section `name` (blanks around the name
//                             ignored; a missing "]" ends the name at the
//                             end of the line)
//   key=value                 a key of the current section; blanks around
//                             the key and around the value are ignored
//   ;anything                 comment
//   anything else             kept, never interpreted (blank lines, lines
//                             without "=", lines before the first section)
//
// Section and key names compare case-insensitively (ASCII). When a section
// or a key appears twice, the first one counts for reading and writing.
//
// Writing a key changes exactly one place of the text: the key's line is
// replaced in place (keeping the key's spelling from the file), or a new
// line is inserted after the last key of the section (right after the
// header when it has none), or the section is appended at the end of the
// file. Every other byte stays as it was, including line endings; new lines
// follow the file's first line ending ("\r\n" or "\n"). Keys are never
// deleted.
//
// Files are written atomically: the new text goes to a temporary file in the
// same folder, which is then renamed over the old one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dvx {

using IniAssignment = std::pair<std::string, std::string>;  // key, value

// The value of `key` in `section` of `text`, blanks around it removed, or
// nothing when the section or the key is missing.
std::optional<std::string> findIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// `text` with `key` of `section` set to `value` as described above.
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// False for keys and values that cannot be stored on one line: an empty key,
// a key with "=", a key starting with "[" or ";", a line break in either,
// blanks around the key (they would be lost on reading).
bool isStorableIniAssignment(std::string_view key, std::string_view value);

// False for section names a header line cannot hold so that it reads back:
// an empty name, "[", "]" or a line break in it, blanks around it.
bool isStorableIniSection(std::string_view section);

// Reads `key` of `section` from the file at `path`. A missing or unreadable
// file reads as a missing key.
std::optional<std::string> readIniValue(const std::string& path, std::string_view section,
                                        std::string_view key);

// Sets every key of `assignments` in `section` of the file at `path` with one
// atomic rewrite, creating the file and its folder when missing. Returns
// false, leaving the file as it was, when an assignment is not storable,
// when an existing file cannot be read (its other lines would be lost) or
// when the new file cannot be written.
bool writeIniValues(const std::string& path, std::string_view section,
                    const std::vector<IniAssignment>& assignments);

bool writeIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace dvx
