// The keys with rules of their own: the "stateFlags"/"cxRadius" start-up
// rule, the frame placement writes and the recent-file keys.
#include <gtest/gtest.h>

#include <string>

#include "files/preference_settings.h"
#include "files/recent_file_settings.h"
#include "files/settings.h"
#include "files/window_placement_settings.h"
#include "settings_fixture.h"

namespace dvx {
namespace {

using test::SettingsFolderTest;

// These tests cover the functions that handle several keys together, under three suite names that
// are all the same fixture. For the preferences, stateFlags decides: if it is missing or empty,
// defaults for both keys are used and written to the file, otherwise the stored values are read.
// For the frame, the show state decides which placement keys are written. For recent files, an
// empty entry leaves its key alone. The value 0x23 appears in the file as "23", because flags are
// written in hexadecimal without a prefix.
constexpr std::uint32_t kSwitchDefaults = 0x23;  // scroll bars and colour display

using PreferenceStartup = SettingsFolderTest;

TEST_F(PreferenceStartup, MissingStateFlagsWritesDefaultsAndIgnoresStoredRadius) {
    writeFile("[Dravex]\ncxRadius=2\n");
    PreferenceSettings p = loadPreferenceSettings(kSwitchDefaults);
    EXPECT_EQ(p.stateFlags, kSwitchDefaults);
    EXPECT_EQ(p.cxRadius, 0.5);
    // The existing cxRadius line is overwritten where it stands and stateFlags is appended after
    // it, hence the order.
    EXPECT_EQ(fileText(), "[Dravex]\ncxRadius=0.5\nstateFlags=23\n");
}

TEST_F(PreferenceStartup, EmptyStateFlagsCountsAsMissing) {
    writeFile("[Dravex]\nstateFlags=\ncxRadius=1.5\n");
    PreferenceSettings p = loadPreferenceSettings(kSwitchDefaults);
    EXPECT_EQ(p.stateFlags, kSwitchDefaults);
    EXPECT_EQ(p.cxRadius, 0.5);
    // The empty stateFlags line is filled in place, and the stored 1.5 is lost to the default
    // because the two keys stand or fall together.
    EXPECT_EQ(fileText(), "[Dravex]\nstateFlags=23\ncxRadius=0.5\n");
}

TEST_F(PreferenceStartup, MissingFileGetsBothKeys) {
    PreferenceSettings p = loadPreferenceSettings(kSwitchDefaults);
    EXPECT_EQ(p.stateFlags, kSwitchDefaults);
    EXPECT_EQ(fileText(), "[Dravex]\nstateFlags=23\ncxRadius=0.5\n");
}

TEST_F(PreferenceStartup, StoredStateFlagsAreReadWithTheirRadius) {
    const std::string stored = "[Dravex]\nstateFlags=140\ncxRadius=1.25\n";
    writeFile(stored);
    PreferenceSettings p = loadPreferenceSettings(kSwitchDefaults);
    // The stored "140" is hexadecimal, so it means 320 in decimal.
    EXPECT_EQ(p.stateFlags, 0x140u);
    EXPECT_EQ(p.cxRadius, 1.25);
    EXPECT_EQ(fileText(), stored);  // nothing written
}

TEST_F(PreferenceStartup, StoredStateFlagsWithoutRadiusKeepHalfAnInch) {
    writeFile("[Dravex]\nstateFlags=0\n");
    PreferenceSettings p = loadPreferenceSettings(kSwitchDefaults);
    // A stored 0 is a real value, all switches off, and must not be taken for a missing key.
    EXPECT_EQ(p.stateFlags, 0u);
    EXPECT_EQ(p.cxRadius, 0.5);
}

TEST_F(PreferenceStartup, SaveWritesBothKeysForTheNextStart) {
    savePreferenceSettings({0x1ff, 0.75});
    PreferenceSettings p = loadPreferenceSettings(kSwitchDefaults);
    EXPECT_EQ(p.stateFlags, 0x1ffu);
    EXPECT_EQ(p.cxRadius, 0.75);
}

using FramePlacement = SettingsFolderTest;

const char* const kStoredPlacement =
    "[Dravex]\nmaximized=0\nwinX=10\nwinY=20\nwinW=300\nwinH=200\n";

TEST_F(FramePlacement, MaximizedSizeEventWritesOnlyMaximized) {
    writeFile(kStoredPlacement);
    // The full-screen rectangle is not saved, so the file keeps the 300 by 200 placement to return
    // to when the frame is no longer maximized.
    saveFrameSized(FrameShowState::maximized, 0, 0, 1920, 1080);
    EXPECT_EQ(fileText(), "[Dravex]\nmaximized=1\nwinX=10\nwinY=20\nwinW=300\nwinH=200\n");
}

TEST_F(FramePlacement, RestoredSizeEventWritesAllFiveKeys) {
    writeFile("[Dravex]\nmaximized=1\n");
    saveFrameSized(FrameShowState::restored, 15, 25, 640, 480);
    EXPECT_EQ(fileText(), "[Dravex]\nmaximized=0\nwinX=15\nwinY=25\nwinW=640\nwinH=480\n");
}

TEST_F(FramePlacement, MoveEventWritesPositionOnly) {
    writeFile(kStoredPlacement);
    // Coordinates may be negative, and the sign must reach the file; size and maximized stay as
    // they were.
    saveFrameMoved(FrameShowState::restored, -5, 30);
    EXPECT_EQ(fileText(), "[Dravex]\nmaximized=0\nwinX=-5\nwinY=30\nwinW=300\nwinH=200\n");
}

TEST_F(FramePlacement, MinimizedFrameWritesNothing) {
    writeFile(kStoredPlacement);
    saveFrameSized(FrameShowState::minimized, 0, 0, 100, 30);
    // The value -32000 fits into 16 bits, so if it were saved it would read back as a genuine
    // position far off the screen.
    saveFrameMoved(FrameShowState::minimized, -32000, -32000);
    EXPECT_EQ(fileText(), kStoredPlacement);
}

TEST_F(FramePlacement, ReadsStoredPlacementOrDefaults) {
    WindowPlacementSettings fresh = readWindowPlacementSettings();
    // With no file the frame starts maximized, and its coordinates hold a marker that leaves the
    // choice to the system. This has to be checked before the save below creates the file.
    EXPECT_TRUE(fresh.maximized);
    EXPECT_TRUE(isSystemChosenCoordinate(fresh.x));
    EXPECT_TRUE(isSystemChosenCoordinate(fresh.height));

    saveFrameSized(FrameShowState::restored, 15, 25, 640, 480);
    WindowPlacementSettings stored = readWindowPlacementSettings();
    EXPECT_FALSE(stored.maximized);
    EXPECT_EQ(stored.x, 15);
    EXPECT_EQ(stored.y, 25);
    EXPECT_EQ(stored.width, 640);
    EXPECT_EQ(stored.height, 480);
}

using RecentFiles = SettingsFolderTest;

TEST_F(RecentFiles, EmptyEntryDoesNotRemoveItsOldKey) {
    writeFile("[Dravex]\nFile1=/d/new.dvx\nFile2=/d/mid.dvx\nFile3=/d/old.dvx\n");
    // The third and fourth entries are empty: File3 keeps its old path and no File4 key is
    // created.
    saveRecentFileSettings({"/d/newer.dvx", "/d/new.dvx", "", ""});
    EXPECT_EQ(fileText(),
              "[Dravex]\nFile1=/d/newer.dvx\nFile2=/d/new.dvx\nFile3=/d/old.dvx\n");
    RecentFileEntries read = readRecentFileSettings();
    EXPECT_EQ(read[2], "/d/old.dvx");  // the stale path survives until overwritten
    EXPECT_EQ(read[3], "");
}

// A long path must come back whole, or the recent entry opens another file.
TEST_F(RecentFiles, LongPathsSurviveARestartWhole) {
    // The path has 1106 characters. It is only stored and never opened, so its last component of
    // 904 characters may exceed what a file system accepts.
    std::string longPath = "/" + std::string(200, 'p') + "/" + std::string(900, 'q') + ".dvx";
    saveRecentFileSettings({longPath, "", "", ""});
    RecentFileEntries read = readRecentFileSettings();
    EXPECT_EQ(read[0], longPath);
}

}  // namespace
}  // namespace dvx
