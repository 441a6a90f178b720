/*
 * Keeps the recent paths in a ring, where advancing `newest` makes room at the front without
 * shifting the others. Adding a path and reading the settings both go through putAtFront and then
 * tell the view; adding also writes the settings, reading does not.
 */
#include "app/recent_files.h"

#include <utility>

#include "files/recent_file_settings.h"
#include "model/util/view.h"

namespace dvx {

namespace {

int slotOfEntry(int k) {
    const int newest = recentFiles().newest;
    // The % of a negative number is negative or zero in C++, hence the added count: newest 0 and k
    // 1 give -1, then 3.
    return ((newest - k) % kRecentFileCount + kRecentFileCount) % kRecentFileCount;
}

std::string& entry(int k) { return recentFiles().slots[slotOfEntry(k)]; }

// Moves or inserts without writing the settings.
void putAtFront(const std::string& path) {
    for (int k = 0; k < kRecentFileCount; ++k) {
        if (entry(k) != path) continue;
        // Working from k down to 0 keeps the order of the entries passed over: A B C with C chosen
        // becomes A C B, then C A B.
        for (int j = k; j > 0; --j) std::swap(entry(j), entry(j - 1));
        return;
    }
    RecentFiles& list = recentFiles();
    list.newest = (list.newest + 1) % kRecentFileCount;
    list.slots[list.newest] = path;
}

void tellMenu() { view().recentFilesChanged(); }

}  // namespace

RecentFiles& recentFiles() {
    static RecentFiles list;
    return list;
}

void resetRecentFilesForTests() { recentFiles() = RecentFiles{}; }

const std::string& recentFileEntry(int k) {
    static const std::string none;
    if (k < 0 || k >= kRecentFileCount) return none;
    return entry(k);
}

void addRecentFile(const std::string& path) {
    if (path.empty()) return;
    putAtFront(path);
    writeRecentFilesToSettings();
    tellMenu();
}

void readRecentFilesFromSettings() {
    const RecentFileEntries stored = readRecentFileSettings();
    // A path stored twice ends up at its newer place, as the later call moves it forward.
    for (int k = kRecentFileCount - 1; k >= 0; --k)
        if (!stored[k].empty()) putAtFront(stored[k]);
    tellMenu();
}

void writeRecentFilesToSettings() {
    RecentFileEntries newestFirst;
    for (int k = 0; k < kRecentFileCount; ++k) newestFirst[k] = entry(k);
    saveRecentFileSettings(newestFirst);
}

std::string recentFileMenuText(int k) {
    std::string text = "&";
    text += static_cast<char>('1' + k);
    text += ' ';
    return text + recentFileEntry(k);
}

std::vector<std::string> recentFileMenuTexts() {
    std::vector<std::string> texts;
    for (int k = 0; k < kRecentFileCount; ++k)
        if (!recentFileEntry(k).empty()) texts.push_back(recentFileMenuText(k));
    return texts;
}

}  // namespace dvx
