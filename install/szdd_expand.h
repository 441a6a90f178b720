// Expansion of files compressed in the old platform's SZDD format (the
// compressed twin of "name.ext" is "name.ex_"), through libmspack.
#pragma once

#include <string>

namespace dvx::install {

// Expands `source` into `target` (created or truncated). Returns 0, or the
// expansion library's error code: -1 bad source, -2 bad destination,
// -3 read error (also a file cut short), -4 destination out of space,
// -5 no memory, -8 not an SZDD file.
int expandSzdd(const std::string& source, const std::string& target);

// The stored last character of the original name ('\0' when none or when
// the file is no SZDD file).
char szddMissingChar(const std::string& source);

}  // namespace dvx::install
