// The recent-file list of the File menu: four paths, newest first.
//
// The entries live in a ring of four slots with the index of the newest;
// entry k (0 newest .. 3 oldest) is slot (newest - k) mod 4. Adding a path
// already listed moves it to the front by successive swaps; a new path
// advances the ring and overwrites the oldest. After every change the
// non-empty entries are written to the settings keys "File1" (newest) ..
// "File4" and the view is told to rebuild the items (commands 90..93,
// texts "&1 <path>" .. "&4 <path>").
#pragma once

#include <array>
#include <string>
#include <vector>

#include "files/settings_keys.h"   // kRecentFileCount

namespace dvx {

struct RecentFiles {
    std::array<std::string, kRecentFileCount> slots;
    int newest = 0;
};

RecentFiles& recentFiles();
void resetRecentFilesForTests();

// Entry k (0 newest); "" when the entry is empty or k is out of range.
const std::string& recentFileEntry(int k);

// Puts `path` at the front, writes the settings keys and tells the menu.
void addRecentFile(const std::string& path);

// Reads "File4" first and "File1" last, so that "File1" ends up newest.
void readRecentFilesFromSettings();
void writeRecentFilesToSettings();

// Menu item text of entry k: "&1 " with the digit raised by k, then the path.
std::string recentFileMenuText(int k);

// Texts of the non-empty entries, newest first (the menu's items 1..n).
std::vector<std::string> recentFileMenuTexts();

}  // namespace dvx
