// Settings (".ini") files written by the "Profile" section: sections and keys
// compared without regard to case, a key's line replaced in place, a missing
// section or key appended, every other line kept as it was.
#pragma once

#include <optional>
#include <string>

namespace dvx::install {

std::optional<std::string> readProfileString(const std::string& file, const std::string& section,
                                             const std::string& key);

// Writes key=value; false when the file cannot be written. The file is
// replaced whole (written beside it, then renamed).
bool writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace dvx::install
