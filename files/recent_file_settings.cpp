/*
 * Moves the recent-file list between an array and its settings keys, reading key by key but saving
 * the non-empty entries in one write.
 */
#include "files/recent_file_settings.h"

#include <utility>
#include <vector>

#include "files/settings.h"

namespace dvx {

RecentFileEntries readRecentFileSettings() {
    RecentFileEntries entries;
    for (int k = kRecentFileCount - 1; k >= 0; --k)
        readSettingText(kRecentFileKeys[k], entries[k], kRecentFileMaxChars);
    return entries;
}

void saveRecentFileSettings(const RecentFileEntries& newestFirst) {
    std::vector<std::pair<std::string, std::string>> writes;
    for (int k = 0; k < kRecentFileCount; ++k)
        if (!newestFirst[k].empty()) writes.emplace_back(kRecentFileKeys[k], newestFirst[k]);
    // With every entry empty, the settings writer is not called.
    if (!writes.empty()) writeSettingTexts(writes);
}

}  // namespace dvx
