// The typed settings access on the real file: where the file lives, missing
// files and keys, the edge cases of each representation, what a write keeps
// and what happens when the file cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/ini_file.h"
#include "files/settings.h"
#include "files/settings_keys.h"
#include "support/scripted_host.h"
#include "settings_fixture.h"

namespace dvx {
namespace {

namespace fs = std::filesystem;
using test::SavedEnvironmentVariable;
using test::SettingsFolderTest;

// The tests run the typed readers and writers against a real dravex.ini. SettingsFolderTest
// provides the folder, writeFile seeds the exact bytes and fileText reads them back for
// comparison. The numeric readers return false and leave the caller's variable alone when a key is
// missing or empty, so callers can preload a default. The text reader returns a length and clears
// its target instead. The test right below needs no folder: it only checks the path computed from
// the environment, so it sets both variables itself.
TEST(SettingsPath, UsesXdgConfigHomeWhenAbsolute) {
    // Both variables are saved before the first setenv, so the original values come back at the
    // end of the scope even if an expectation fails.
    SavedEnvironmentVariable xdg("XDG_CONFIG_HOME");
    SavedEnvironmentVariable home("HOME");
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(settingsFilePath(), "/tmp/cfg/dravex/dravex.ini");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty variable counts as unset, so the path falls back to .config under HOME.
    EXPECT_EQ(settingsFilePath(), "/home/someone/.config/dravex/dravex.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored
    EXPECT_EQ(settingsFilePath(), "/home/someone/.config/dravex/dravex.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsFilePath(), "/home/someone/.config/dravex/dravex.ini");
}

TEST_F(SettingsFolderTest, MissingFileReadsAsMissingKeysWithoutMessage) {
    int size = kDefaultFontSize;
    std::uint32_t colour = kDefaultWiresColour;
    double radius = kDefaultCxRadius;
    std::string face = "previous";
    EXPECT_FALSE(readSettingInt(kFontSizeKey, size));
    EXPECT_FALSE(readSettingColour(kWiresColourKey, colour));
    EXPECT_FALSE(readSettingReal(kCxRadiusKey, radius));
    // Text has no "keep the old value" result: "previous" is cleared, so a caller cannot preload a
    // default face here.
    EXPECT_EQ(readSettingText(kFontKey, face, kFontMaxChars), 0);
    // The literals check two things at once: the failed reads left the variables alone, and the
    // default constants have these values.
    EXPECT_EQ(size, -10);
    EXPECT_EQ(colour, 0xff0000u);
    EXPECT_EQ(radius, 0.5);
    EXPECT_EQ(face, "");
    EXPECT_TRUE(test::testHost().messages.empty());
    EXPECT_FALSE(fs::exists(folder()));  // reading creates nothing
}

TEST_F(SettingsFolderTest, EmptyValueLeavesTargetUnchanged) {
    // The value of wires is two blanks, which counts as empty just like nothing after the equals
    // sign.
    writeFile("[Dravex]\nfontSize=\nwires=  \ncxRadius=\n");
    int size = -10;
    std::uint32_t colour = 0xff0000;
    double radius = 0.5;
    EXPECT_FALSE(readSettingInt(kFontSizeKey, size));
    EXPECT_FALSE(readSettingColour(kWiresColourKey, colour));
    EXPECT_FALSE(readSettingReal(kCxRadiusKey, radius));
    EXPECT_EQ(size, -10);
    EXPECT_EQ(colour, 0xff0000u);
    EXPECT_EQ(radius, 0.5);
}

TEST_F(SettingsFolderTest, FontSizeAbcReadsZero) {
    writeFile("[Dravex]\nfontSize=abc\n");
    int size = kDefaultFontSize;
    // Any text after the equals sign counts as a value, so the read succeeds and 0 replaces the
    // default of -10. Only an empty value keeps the default.
    EXPECT_TRUE(readSettingInt(kFontSizeKey, size));
    EXPECT_EQ(size, 0);
}

TEST_F(SettingsFolderTest, IntegerWithTrailingCharactersAndOutside16Bits) {
    writeFile("[Dravex]\nwinX=120px\nwinY=40000\nwinW=  -7 \n");
    int x = 0, y = 0, w = 0;
    EXPECT_TRUE(readSettingInt(kWinXKey, x));
    EXPECT_TRUE(readSettingInt(kWinYKey, y));
    EXPECT_TRUE(readSettingInt(kWinWKey, w));
    EXPECT_EQ(x, 120);
    // Integers keep their low 16 bits as a signed number, so 40000 comes back as -25536.
    EXPECT_EQ(y, 40000 - 65536);
    EXPECT_EQ(w, -7);
}

TEST_F(SettingsFolderTest, ColourWithAndWithoutPrefixReadsTheSame) {
    writeSettingColour(kWiresColourKey, 0xff0000);
    EXPECT_EQ(fileText(), "[Dravex]\nwires=0xff0000\n");
    std::uint32_t written = 0, plain = 0;
    EXPECT_TRUE(readSettingColour(kWiresColourKey, written));
    // The text writer stores the digits as given, which puts a colour without "0x" into the file;
    // the colour writer would have added the prefix.
    writeSettingText(kTextColourKey, "ff0000");
    EXPECT_TRUE(readSettingColour(kTextColourKey, plain));
    EXPECT_EQ(written, 0xff0000u);
    EXPECT_EQ(plain, 0xff0000u);
}

TEST_F(SettingsFolderTest, EveryRepresentationRoundTripsThroughTheFile) {
    EXPECT_TRUE(writeSettingText(kFontKey, "Times New Roman"));
    writeSettingInt(kFontSizeKey, -12);
    writeSettingColour(kWindowBackgroundKey, 0x00c0c0c0);
    writeSettingBits(kStateFlagsKey, 0x123);
    writeSettingReal(kCxRadiusKey, 0.125);
    // New keys are appended in the order of the calls. Colours carry "0x" and flag bits do not,
    // although both are hexadecimal: the 123 here means 0x123, not decimal 123.
    EXPECT_EQ(fileText(),
              "[Dravex]\nfont=Times New Roman\nfontSize=-12\nwindow background=0xc0c0c0\n"
              "stateFlags=123\ncxRadius=0.125\n");
    std::string face;
    int size = 0;
    std::uint32_t colour = 0, bits = 0;
    double radius = 0;
    // The result is the length of the text: "Times New Roman" has 15 characters.
    EXPECT_EQ(readSettingText(kFontKey, face, kFontMaxChars), 15);
    EXPECT_TRUE(readSettingInt(kFontSizeKey, size));
    EXPECT_TRUE(readSettingColour(kWindowBackgroundKey, colour));
    EXPECT_TRUE(readSettingBits(kStateFlagsKey, bits));
    EXPECT_TRUE(readSettingReal(kCxRadiusKey, radius));
    EXPECT_EQ(face, "Times New Roman");
    EXPECT_EQ(size, -12);
    EXPECT_EQ(colour, 0xc0c0c0u);
    EXPECT_EQ(bits, 0x123u);
    EXPECT_EQ(radius, 0.125);
}

TEST_F(SettingsFolderTest, TextIsCutToTheReadersSize) {
    std::string longFace(40, 'F');
    EXPECT_TRUE(writeSettingText(kFontKey, longFace));
    std::string face;
    EXPECT_EQ(readSettingText(kFontKey, face, kFontMaxChars), 31);
    EXPECT_EQ(face, std::string(31, 'F'));
    // A size of 0 leaves room for nothing, so the 31 characters of the previous read must be
    // cleared and not left in place.
    EXPECT_EQ(readSettingText(kFontKey, face, 0), 0);
    EXPECT_EQ(face, "");
}

TEST_F(SettingsFolderTest, KeysAndSectionIgnoreCase) {
    writeFile("[DRAVEX]\nFONTSIZE=-14\n");
    int size = 0;
    EXPECT_TRUE(readSettingInt("fontSize", size));
    EXPECT_EQ(size, -14);
    // The writer must find the existing key whatever its case and keep the spelling in the file.
    // An exact comparison would append a second fontSize line instead.
    writeSettingInt("FontSize", -16);
    EXPECT_EQ(fileText(), "[DRAVEX]\nFONTSIZE=-16\n");
}

TEST_F(SettingsFolderTest, WriteKeepsOtherLinesAndSectionsByteForByte) {
    const std::string before =
        "; written by hand\r\n"
        "[Colors]\r\n"
        "wires = 0x00ff00   \r\n"
        "\r\n"
        "[Dravex]\r\n"
        "font = Arial\r\n"
        "odd line without equals\r\n"
        "view=0\r\n"
        "\r\n"
        "[Tail]\r\n"
        "status=1";
    writeFile(before);
    writeSettingInt(kViewKey, 1);
    // The section [Tail] already has a status key, so this shows that the search stays inside
    // [Dravex]. The new key goes after the last filled line of that section, before the blank line
    // that separates it from the next one.
    writeSettingInt(kStatusKey, 1);
    std::string expected = before;
    // Six characters, "view=0", give way to two lines. The "\r\n" that used to end the view line
    // now ends the status line, and [Tail] still ends without a line break.
    expected.replace(expected.find("view=0"), 6, "view=1\r\nstatus=1");
    EXPECT_EQ(fileText(), expected);
}

TEST_F(SettingsFolderTest, WritingNeverDeletesKeys) {
    writeFile("[Dravex]\nFile1=/a.dvx\nFile2=/b.dvx\n");
    // An empty text is stored as "File1=" with the line kept in place, so writing cannot be used
    // to remove a key.
    EXPECT_TRUE(writeSettingText("File1", ""));
    EXPECT_EQ(fileText(), "[Dravex]\nFile1=\nFile2=/b.dvx\n");
}

TEST_F(SettingsFolderTest, WriteReplacesFileAtomicallyAndKeepsItsMode) {
    writeFile("[Dravex]\nview=0\n");
    // Owner-only access is narrower than what a newly created file usually gets, so a replacement
    // that did not copy the mode would show up below.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    writeSettingInt(kViewKey, 1);
    EXPECT_EQ(fileText(), "[Dravex]\nview=1\n");
    EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(SettingsFolderTest, WriteThroughSymbolicLinkKeepsTheLink) {
    // The fixture creates only the root, so the settings folder must exist before a link can be
    // placed in it.
    fs::create_directories(folder());
    fs::path real = root() / "elsewhere.ini";
    { std::ofstream(real) << "[Dravex]\nview=0\n"; }
    fs::create_symlink(real, file());
    writeSettingInt(kViewKey, 1);
    // Renaming a new file over the link would turn it into a plain file. The text check alone
    // would not notice, because fileText follows links.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(fileText(), "[Dravex]\nview=1\n");
}

TEST_F(SettingsFolderTest, FirstWriteCreatesTheFolder) {
    // The folder does not exist yet at this point, so the write has to create it before the file.
    EXPECT_TRUE(writeSettingText(kCodeGenDirKey, "/tmp/gen"));
    EXPECT_EQ(fileText(), "[Dravex]\ncodeGenDir=/tmp/gen\n");
}

TEST_F(SettingsFolderTest, RefusedWriteIsIgnoredAndReportedOnlyByWriteText) {
    // The settings folder cannot be created: a file stands in its place.
    { std::ofstream(folder()) << "not a folder"; }
    EXPECT_FALSE(writeSettingText(kFontKey, "Arial"));
    // These four calls must get past the same failure quietly; the empty message list at the end
    // shows that no box was raised.
    writeSettingInt(kViewKey, 1);
    writeSettingColour(kWiresColourKey, 1);
    writeSettingBits(kStateFlagsKey, 1);
    writeSettingReal(kCxRadiusKey, 1);
    int view = 0;
    EXPECT_FALSE(readSettingInt(kViewKey, view));
    EXPECT_TRUE(test::testHost().messages.empty());
}

TEST_F(SettingsFolderTest, UnreadableFileIsNeitherReadNorOverwritten) {
    // A folder named like the file cannot be read (even with full rights).
    fs::create_directories(file());
    int view = 7;
    EXPECT_FALSE(readSettingInt(kViewKey, view));
    EXPECT_EQ(view, 7);
    // The write must fail here, because carrying on as if the file were empty would discard
    // whatever could not be read.
    EXPECT_FALSE(writeSettingText(kViewKey, "1"));
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(SettingsFolderTest, ReadOnlyFolderRefusesWrites) {
    if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
    writeFile("[Dravex]\nview=0\n");
    // Reading and entering the folder stay allowed, but no file can be created in it or renamed
    // into it, even though dravex.ini itself is still writable.
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(writeSettingText(kViewKey, "1"));
    // TearDown adds rights only to the root, so the folder needs its own back here, or its
    // contents could not be deleted.
    fs::permissions(folder(), fs::perms::owner_all);
    EXPECT_EQ(fileText(), "[Dravex]\nview=0\n");
}

TEST_F(SettingsFolderTest, ValuesThatWouldBreakTheFileAreRefused) {
    writeFile("[Dravex]\nFile1=/a.dvx\n");
    // Written as is, the line break would make "[Evil]" a section header of its own, and keys
    // added after it would land outside [Dravex].
    EXPECT_FALSE(writeSettingText("File1", "/b.dvx\n[Evil]"));
    EXPECT_EQ(fileText(), "[Dravex]\nFile1=/a.dvx\n");
}

// Found by fuzz_ini_file: a file cut inside its last "\r\n" used to take
// the lone "\r" as the line ending of the keys it appended, so they ran on
// in one line that never read back.
TEST_F(SettingsFolderTest, KeyAddedAfterACutLineEndingReadsBack) {
    writeFile("[Dravex]\r\nview=0\r");
    ASSERT_TRUE(writeSettingText("status", "1"));
    std::string status;
    EXPECT_GT(readSettingText("status", status, 16), 0);
    EXPECT_EQ(status, "1");
    // The lone "\r" is completed to "\r\n", and the added key takes the same ending.
    EXPECT_EQ(fileText(), "[Dravex]\r\nview=0\r\nstatus=1\r\n");
    // A section name that starts with a blank is refused, checked one level lower, where the
    // caller passes the path and section itself.
    EXPECT_FALSE(writeIniValue(file().string(), " Dravex", "view", "1"));
}

}  // namespace
}  // namespace dvx
