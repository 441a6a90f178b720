// The setup script's normalisation, fields, lookups, path codes, disk
// passes, section endings and the progress bar's arithmetic.
#include <gtest/gtest.h>

#include "install/installer.h"
#include "install/messages.h"
#include "install/path_codes.h"
#include "install/progress_bar.h"
#include "install/setup_script.h"

namespace dvx::install {
namespace {

// Checks the script parser and the small helpers of the installer by direct calls, without running
// an installation or creating files. The text below is parsed afresh by the lookup test and by the
// path test, which takes its disk folders from the [Disks] section. It deliberately mixes line
// endings, blanks, comments, quotes and letter case, so a change to it can alter the results of
// both tests. The remaining tests use tables or values of their own.
const char* kScript =
    "; a comment line\r\n"
    "[Disks]\r\n"
    "  1 = . , \"Dravex Disk 1\"   ; the first disk\n"
    "2=.\\disk2,\"Dravex Disk 2\"\n"
    "3 = /media/cd , \"CD\"\n"
    "\n"
    "[data]\n"
    "defdir = ~/dravex\n"
    "[needed.space]\n"
    "MinSpace = 1000\n"
    "[dialog]\n"
    "caption = \"Dravex  Setup\"\n"
    "list = a, \"b,c\", d=e\n"
    "\x1a"
    "[after]\n"
    "never = seen\n";

TEST(SetupScript, NormalisesAndLooksUpKeysWithoutRegardToCase) {
    auto s = SetupScript::fromText(kScript);
    ASSERT_NE(s.section("DISKS"), nullptr);
    // Normalising drops the blanks outside quotes and the trailing comment, but the stored entry
    // keeps its quotes; they go only when a value is taken out.
    EXPECT_EQ(s.section("disks")->entries.at(0), "1=.,\"Dravex Disk 1\"");
    EXPECT_EQ(s.value("data", "DEFDIR").value(), "~/dravex");
    // The section name itself holds a dot, so the reference has to divide before the last part:
    // "needed.space" and "minspace".
    EXPECT_EQ(s.reference("needed.space.minspace").value(), "1000");
    // Blanks inside quotes stay, the quotes go.
    EXPECT_EQ(s.reference("dialog.caption").value(), "Dravex  Setup");
    // A value with an unquoted "," or "=" is the whole rest of the entry.
    EXPECT_EQ(s.value("dialog", "list").value(), "a,\"b,c\",d=e");
    EXPECT_FALSE(s.value("dialog", "missing"));
    EXPECT_FALSE(s.reference("nodot"));
    // The end-of-file character ends the script.
    EXPECT_EQ(s.section("after"), nullptr);
}

// Index 0 is the key before "=", and the fields after it count from 1. An entry without "=" has
// its first field at 1 as well, so "#files,0:" gives "#files" and then "0:". A field that is there
// but empty gives "", one past the end gives no value.
TEST(SetupScript, ExtractsFieldsWithQuotesProtectingSeparators) {
    struct Case { const char* entry; int index; std::optional<std::string> want; };
    const Case cases[] = {
        {"1=.,\"Dravex Disk 1\"", 0, "1"},
        {"1=.,\"Dravex Disk 1\"", 2, "Dravex Disk 1"},
        {"1=.,\"Dravex Disk 1\"", 3, std::nullopt},
        {"#files,0:", 1, "#files"},
        {"#files,0:", 2, "0:"},
        {"\"a,b=c\",x", 1, "a,b=c"},
        {"k=", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(entryField(c.entry, c.index), c.want) << c.entry << " #" << c.index;
}

TEST(PathCodes, ResolveAgainstTheirFolders) {
    auto s = SetupScript::fromText(kScript);
    // The three folders stand for "*:", "0:" and the source, in that order. A disk number is
    // looked up in the script: disk 2 is relative and joins the source, disk 3 is absolute and
    // replaces it.
    PathContext ctx{&s, "/home/u/.config", "/opt/dravex", "/media/dist"};
    struct Case { const char* path; const char* want; };
    const Case cases[] = {
        {"*:dravex.ini", "/home/u/.config/dravex.ini"},
        {"0:bin\\dravex", "/opt/dravex/bin/dravex"},
        {"0:", "/opt/dravex"},
        {"@:readme.txt", "readme.txt"},
        {"1:dravex.exe", "/media/dist/dravex.exe"},
        {"2:lib\\core.so", "/media/dist/disk2/lib/core.so"},
        {"3:extra.dat", "/media/cd/extra.dat"},
        {"c:\\dos\\x", "c:/dos/x"},  // not a disk key: used as written
        {"plain/file", "plain/file"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolvePath(ctx, c.path), c.want) << c.path;
    // A source folder that already ends in the disk's relative folder.
    ctx.source = "/media/dist/disk2";
    // Joining blindly would give /media/dist/disk2/disk2/a; the disk's folder is added only once.
    EXPECT_EQ(resolvePath(ctx, "2:a"), "/media/dist/disk2/a");
}

TEST(CopyList, DiskPassesKeepListOrderWithinEachPass) {
    std::vector<CopyItem> items;
    for (const char* spec : {"b:x", "2:a", "plain", "1:b", "A:y", "9:z", "3:c", "#:q", "1:d", "2:e"})
        items.push_back({spec, "", "", false, false, "", 0});
    std::vector<std::string> order;
    for (const auto& i : inDiskPassOrder(items)) order.push_back(i.sourceSpec);
    // Entries without a code come first, then digits, then letters, then other characters. "#"
    // sorts before the digits in ASCII, so a plain sort by character would misplace it. Equal
    // codes keep their list order, as 1:b before 1:d.
    EXPECT_EQ(order, (std::vector<std::string>{"plain", "1:b", "1:d", "2:a", "2:e", "3:c", "9:z", "A:y", "b:x", "#:q"}));
}

TEST(CopyList, SectionEndingsSetTheirFlags) {
    struct Case { const char* name; bool update, warn, noUpdate; };
    const Case cases[] = {
        {"files.update", true, false, false}, {"files.UPDATE", false, false, false},
        {"files.warn", false, true, false},   {"files.Warn", false, false, false},
        {"files.noUpdate", false, false, true}, {"files.NOUPDATE", false, false, true},
        {"files", false, false, false},
    };
    for (const auto& c : cases) {
        auto f = sectionFlagsOf(c.name);
        EXPECT_EQ(f.update, c.update) << c.name;
        EXPECT_EQ(f.warn, c.warn) << c.name;
        EXPECT_EQ(f.noUpdate, c.noUpdate) << c.name;
    }
}

// The widths follow inner * position / range + 1, limited to inner: 200 * 50 / 100 + 1 is 101, and
// a full bar gives 200 instead of 201. Position 0 therefore still shows one unit. The percentage
// is rounded down, 1 of 3 giving 33, and padded to three places.
TEST(ProgressBar, FillWidthAndTextFollowPositionAndRange) {
    struct Case { int range, position, inner, fill; const char* text; };
    const Case cases[] = {
        {100, 0, 200, 1, "  0%"},   {100, 50, 200, 101, " 50%"}, {100, 100, 200, 200, "100%"},
        {100, 150, 200, 200, "100%"},  // limited to the range
        {0, 0, 200, 1, "  0%"},        // range 0 counts as 1
        {3, 1, 300, 101, " 33%"},      {7, 7, 50, 50, "100%"},
    };
    for (const auto& c : cases) {
        ProgressBarState s;
        s.setRange(c.range);
        s.setPosition(c.position);
        EXPECT_EQ(s.fillWidth(c.inner), c.fill) << c.range << "/" << c.position;
        EXPECT_EQ(s.text(), c.text) << c.range << "/" << c.position;
    }
}

TEST(Messages, CopyErrorFormsFollowTheCode) {
    EXPECT_EQ(copyErrorMessage(2, "/a/b", false), "File not found; unable to copy file\n/a/b");
    EXPECT_EQ(copyErrorMessage(5, "/a/b", false), "Access denied; unable to copy file\n/a/b");
    EXPECT_EQ(copyErrorMessage(29, "/d/x", false), "Write error; unable to copy file\n/d/x");
    // The flag adds the advice on disk space between the error and the path.
    EXPECT_EQ(copyErrorMessage(29, "/d/x", true),
              "Write error; unable to copy file\nInsufficient disk space; exit Install and delete one or more files "
              "to increase available disk space.\n/d/x");
    // A code without a text of its own is shown by its number.
    EXPECT_EQ(copyErrorMessage(17, "/a", false), "DOS Error #17\n/a");
    EXPECT_EQ(copyErrorMessage(40, "/a", false), "Network error; unable to copy file\n/a");
    EXPECT_EQ(expansionFailure(-3), "Install failed. Read Error.");
    EXPECT_EQ(expansionFailure(-8), "Install failed. Unknown compression algorithm.");
}

TEST(CommandLine, OptionsAndDirectoryWords) {
    auto cl = parseInstallerCommandLine({"-w", "+d", "-x", "/src", "/dst", "a", "b", "c"});
    // "-w" turns the question off. "+d" is a known option and "-x" is not, yet neither ends the
    // reading of the words that follow.
    EXPECT_FALSE(cl.askBeforeOverwriting);
    EXPECT_EQ(cl.unknownOptions, std::vector<std::string>{"-x"});
    EXPECT_EQ(cl.words, (std::vector<std::string>{"/src", "/dst", "a", "b"}));  // four at most
    // The later option wins, and its letter may be a capital.
    EXPECT_TRUE(parseInstallerCommandLine({"-w", "+W"}).askBeforeOverwriting);
}

}  // namespace
}  // namespace dvx::install
