// The recent-file ring: move to front without duplicates, the fifth path
// pushing out the oldest, the menu texts and the settings keys.
#include "files/settings.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

// Fills the recent-file list through addRecentFile or the settings keys and compares all slots,
// newest first, with unused slots read as empty strings. The same list is then seen through its
// menu texts, the view's update counter and the keys File1 to File4. Settings go to the fixture's
// temporary folder, so the tests do not touch the user's own configuration.
std::vector<std::string> entries() {
    std::vector<std::string> list;
    for (int k = 0; k < kRecentFileCount; ++k) list.push_back(recentFileEntry(k));
    return list;
}

std::string setting(const char* key) {
    std::string text;
    readSettingText(key, text, 200);
    return text;
}

TEST_F(ShellTest, NewPathsGoToTheFrontAndTheFifthPushesOutTheOldest) {
    for (const char* path : {"/d/a.dvx", "/d/b.dvx", "/d/c.dvx", "/d/d.dvx"}) addRecentFile(path);
    EXPECT_EQ(entries(), (std::vector<std::string>{"/d/d.dvx", "/d/c.dvx", "/d/b.dvx", "/d/a.dvx"}));
    addRecentFile("/d/e.dvx");
    EXPECT_EQ(entries(), (std::vector<std::string>{"/d/e.dvx", "/d/d.dvx", "/d/c.dvx", "/d/b.dvx"}));
}

TEST_F(ShellTest, AListedPathMovesToTheFrontWithoutADuplicate) {
    for (const char* path : {"/d/a.dvx", "/d/b.dvx", "/d/c.dvx"}) addRecentFile(path);
    // Moves a from the third slot to the front; c and b shift down and the fourth slot stays
    // empty. Adding it again while it is in front changes nothing.
    addRecentFile("/d/a.dvx");
    EXPECT_EQ(entries(), (std::vector<std::string>{"/d/a.dvx", "/d/c.dvx", "/d/b.dvx", ""}));
    addRecentFile("/d/a.dvx");
    EXPECT_EQ(entries(), (std::vector<std::string>{"/d/a.dvx", "/d/c.dvx", "/d/b.dvx", ""}));
    // Paths differing only in case are different files here.
    addRecentFile("/d/A.dvx");
    EXPECT_EQ(entries(), (std::vector<std::string>{"/d/A.dvx", "/d/a.dvx", "/d/c.dvx", "/d/b.dvx"}));
}

TEST_F(ShellTest, MenuTextsNumberTheNonEmptyEntriesNewestFirst) {
    ScriptedView menuView;
    setView(&menuView);
    // A reference, so the check below reads the counter as it stands after both additions.
    const int& rebuilt = menuView.recentFileUpdates;
    addRecentFile("/d/a.dvx");
    addRecentFile("/d/b.dvx");
    EXPECT_EQ(rebuilt, 2);
    EXPECT_EQ(recentFileMenuTexts(), (std::vector<std::string>{"&1 /d/b.dvx", "&2 /d/a.dvx"}));
    // Asked for by index, an empty slot still yields its number prefix; recentFileMenuTexts leaves
    // such slots out.
    EXPECT_EQ(recentFileMenuText(3), "&4 ");
}

TEST_F(ShellTest, EveryChangeWritesTheEntriesFile1Newest) {
    addRecentFile("/d/a.dvx");
    addRecentFile("/d/b.dvx");
    addRecentFile("/d/c.dvx");
    EXPECT_EQ(setting("File1"), "/d/c.dvx");
    EXPECT_EQ(setting("File2"), "/d/b.dvx");
    EXPECT_EQ(setting("File3"), "/d/a.dvx");
    EXPECT_EQ(setting("File4"), "");
    EXPECT_TRUE(std::filesystem::exists(tempDir() / "config"));
}

TEST_F(ShellTest, StartUpReadsTheKeysBackInTheirOrder) {
    writeSettingText("File1", "/d/new.dvx");
    writeSettingText("File2", "/d/mid.dvx");
    // File3 is left unset on purpose. Reading closes the gap, so this path lands in the third
    // slot, and the next addition pushes it to the fourth without losing it.
    writeSettingText("File4", "/d/old.dvx");
    readRecentFilesFromSettings();
    EXPECT_EQ(entries(), (std::vector<std::string>{"/d/new.dvx", "/d/mid.dvx", "/d/old.dvx", ""}));
    addRecentFile("/d/next.dvx");
    EXPECT_EQ(recentFileEntry(0), "/d/next.dvx");
    EXPECT_EQ(recentFileEntry(3), "/d/old.dvx");
}

}  // namespace
}  // namespace dvx::test
