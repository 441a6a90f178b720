// The recent diagram files in the settings file, "File1" the newest.
#pragma once

#include <array>
#include <string>

#include "files/settings_keys.h"

namespace dvx {

using RecentFileEntries = std::array<std::string, kRecentFileCount>;  // newest first

// Reads "File4" first, down to "File1"; each entry is cut to 127 characters.
RecentFileEntries readRecentFileSettings();

// Writes each non-empty entry under its key. An empty entry writes nothing,
// so its key keeps whatever path it held before.
void saveRecentFileSettings(const RecentFileEntries& newestFirst);

}  // namespace dvx
