// Whole installations on temporary folders with a scripted user: compressed
// files, the keep-or-replace rules, disk passes, questions, the settings
// entries, program groups, archives and the failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "install/messages.h"
#include "install_test_support.h"
#include "szdd_writer.h"

namespace dvx::install::testing {
namespace {

namespace fs = std::filesystem;

// Runs whole installations on temporary trees and checks what the installer asked, reported and
// left on disk. A test writes appsetup.inf and the distribution's files, queues answers in a
// ScriptedUi and then calls install, which draws on them, so the answers have to be in place
// before the call. Afterwards the test reads the return code, the recorded questions and messages,
// and the installed files. kDisks heads many of the scripts: disk 1 is the script's own folder,
// disk 2 its subfolder disk2.
const std::string kDisks = "[disks]\n1=.,\"Disk One\"\n2=.\\disk2,\"Disk Two\"\n";

TEST(InstallerFlow, ExpandsAFilePresentOnlyCompressedUnderItsFullName) {
    TempTree t;
    std::string big(5000, 'x');
    // A different letter at each seventh position breaks up the run of x, so lost or misplaced
    // bytes in the expanded file show in the comparison.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    TempTree::write(t.src() + "/appsetup.inf", kDisks +
                                                   "[app.copy.appstuff]\n#files,0:\n"
                                                   "[files]\n1:big.dat,big\n1:empty.txt\n1:one.txt\n");
    // The last argument is the letter that "_" replaced in the name, here the t of .dat and .txt;
    // the truncated file further down passes the n of data.bin.
    writeSzddFile(t.src() + "/big.da_", big, 't');
    writeSzddFile(t.src() + "/empty.tx_", "", 't');
    writeSzddFile(t.src() + "/one.tx_", "Z", 't');
    ScriptedUi ui;
    ASSERT_EQ(t.install(ui), 0);
    EXPECT_EQ(TempTree::read(t.dst() + "/big.dat"), big);
    EXPECT_EQ(TempTree::read(t.dst() + "/one.txt"), "Z");
    // An empty packed file must still give a file. ASSERT is needed because file_size throws when
    // there is none.
    ASSERT_TRUE(fs::exists(t.dst() + "/empty.txt"));
    EXPECT_EQ(fs::file_size(t.dst() + "/empty.txt"), 0u);
    EXPECT_FALSE(fs::exists(t.dst() + "/big.da_"));
    // The text comes from the second field of "1:big.dat,big", not from the file name.
    EXPECT_EQ(ui.fileTexts.front(), "Copying big");
    EXPECT_EQ(ui.messages.back(), kComplete);
    // One step for each of the three listed files, the empty one included.
    EXPECT_EQ(ui.bar.position, 3);
}

// In a plain section a question comes when the sizes differ or the existing file is older than the
// source. The section endings override this without asking: .update replaces, .noupdate keeps. No
// answer is queued, so the rows that are asked and replaced also rely on ScriptedUi agreeing by
// itself.
TEST(InstallerFlow, KeepsOrReplacesAnExistingFileByItsSizeAndDate) {
    struct Case {
        const char* what;
        std::string existing;
        int destAge;  // seconds the destination is newer than the source
        const char* section;
        bool asked;
        bool replaced;
    };
    const Case cases[] = {
        {"same size, same date: left alone", "source!", 0, "files", false, false},
        {"same size, newer: left alone", "source!", 100, "files", false, false},
        {"same size, older: asked, replaced", "source!", -100, "files", true, true},
        {"other size, newer: asked, replaced", "old", 100, "files", true, true},
        {".update: replaced without asking", "old", 100, "files.update", false, true},
        {".noUpdate: never replaced", "old", -100, "files.noupdate", false, false},
    };
    for (const auto& c : cases) {
        TempTree t;
        TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n#" + c.section + ",0:\n[" +
                                                       c.section + "]\n1:a.txt\n");
        TempTree::write(t.src() + "/a.txt", "source!");
        TempTree::setTime(t.src() + "/a.txt", 1000000);
        TempTree::write(t.dst() + "/a.txt", c.existing);
        // With destAge -100 the existing file is dated 999900 against the source's 1000000 and
        // counts as older; with 100 it is dated 1000100 and counts as newer.
        TempTree::setTime(t.dst() + "/a.txt", 1000000 + c.destAge);
        ScriptedUi ui;
        ASSERT_EQ(t.install(ui), 0) << c.what;
        EXPECT_EQ(ui.questions.size(), c.asked ? 1u : 0u) << c.what;
        EXPECT_EQ(TempTree::read(t.dst() + "/a.txt"), c.replaced ? "source!" : c.existing) << c.what;
        if (c.replaced) {
            // The copy takes over the source's date, not the time of copying, so a later
            // installation finds the same size and date and leaves the file alone.
            EXPECT_EQ(TempTree::mtime(t.dst() + "/a.txt"), 1000000) << c.what;
        }
    }
}

TEST(InstallerFlow, OverwriteQuestionShowsBothFilesAndNoKeepsTheOld) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n1:a.txt,0:\n");
    TempTree::write(t.src() + "/a.txt", "new content");
    TempTree::write(t.dst() + "/a.txt", "old");
    ScriptedUi ui;
    ui.overwriteAnswers = {OverwriteChoice::No};
    ASSERT_EQ(t.install(ui), 0);
    EXPECT_EQ(TempTree::read(t.dst() + "/a.txt"), "old");
    ASSERT_EQ(ui.questions.size(), 1u);
    const std::string& q = ui.questions[0];
    // A find result of 0 means the question begins with the existing file. The sizes are 3 for
    // "old" and 11 for "new content"; the checks stop there because the test sets no fixed file
    // dates.
    EXPECT_EQ(q.find(t.dst() + "/a.txt (3 bytes "), 0u) << q;
    EXPECT_NE(q.find(")\nwith\n" + t.src() + "/a.txt (11 bytes "), std::string::npos) << q;
}

// The list runs c, a, d, b, which would mean three changes of disk. The passes give a, b from disk
// 1 and then c, d from disk 2, each in list order.
TEST(InstallerFlow, CopiesDiskTwoEntriesAfterAllDiskOneEntries) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks +
                                                   "[app.copy.appstuff]\n#files,0:\n"
                                                   "[files]\n2:c.txt,c\n1:a.txt,a\n2:d.txt,d\n1:b.txt,b\n");
    // Each file holds its own path as content, so the last check shows which folder d.txt came
    // from.
    for (const char* f : {"/a.txt", "/b.txt"}) TempTree::write(t.src() + f, f);
    for (const char* f : {"/disk2/c.txt", "/disk2/d.txt"}) TempTree::write(t.src() + f, f);
    ScriptedUi ui;
    ASSERT_EQ(t.install(ui), 0);
    EXPECT_EQ(ui.fileTexts, (std::vector<std::string>{"Copying a", "Copying b", "Copying c", "Copying d"}));
    EXPECT_EQ(TempTree::read(t.dst() + "/d.txt"), "/disk2/d.txt");
}

TEST(InstallerFlow, YesToAllStopsQuestionsExceptInWarnSections) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks +
                                                   "[app.copy.appstuff]\n#files,0:\n#cfg.warn,0:\n"
                                                   "[files]\n1:a.txt\n1:b.txt\n[cfg.warn]\n1:c.txt\n");
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) {
        // "new!" has 4 bytes and "old" has 3, so the size rule alone calls for a question on each
        // file, whatever the dates.
        TempTree::write(t.src() + "/" + f, "new!");
        TempTree::write(t.dst() + "/" + f, "old");
    }
    ScriptedUi ui;
    ui.overwriteAnswers = {OverwriteChoice::YesToAll, OverwriteChoice::No};
    ASSERT_EQ(t.install(ui), 0);
    ASSERT_EQ(ui.questions.size(), 2u);  // a (Yes to all), then c in the .warn section
    EXPECT_NE(ui.questions[1].find("c.txt"), std::string::npos);
    EXPECT_EQ(TempTree::read(t.dst() + "/b.txt"), "new!");
    EXPECT_EQ(TempTree::read(t.dst() + "/c.txt"), "old");
}

TEST(InstallerFlow, MissingScriptGivesItsMessage) {
    TempTree t;
    ScriptedUi ui;
    // Code 1 is kept apart from the 2 of an aborted installation.
    EXPECT_EQ(t.install(ui), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], kNoScript);
}

// A failed expansion shows its message and costs only that file: the return code stays 0 and the
// next entry is still copied.
TEST(InstallerFlow, TruncatedCompressedFileFailsWithoutLeavingAFile) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n1:data.bin,0:\n1:next.txt,0:\n");
    std::string packed = szddCompress(std::string(3000, 'q') + "tail of the data", 'n');
    // Cutting 6 bytes off the end leaves the header whole, so the file is recognised and the
    // failure comes only while its data is read.
    TempTree::write(t.src() + "/data.bi_", packed.substr(0, packed.size() - 6));
    TempTree::write(t.src() + "/next.txt", "next");
    ScriptedUi ui;
    EXPECT_EQ(t.install(ui), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0], "Install failed. Read Error.");
    EXPECT_FALSE(fs::exists(t.dst() + "/data.bin"));
    EXPECT_EQ(TempTree::read(t.dst() + "/next.txt"), "next");  // the installation goes on
    // Neither a partial data.bin nor a file with .dvxinst in its name may stay behind after the
    // failure.
    for (const auto& e : fs::directory_iterator(t.dst()))
        EXPECT_EQ(e.path().filename().string().find(".dvxinst"), std::string::npos) << e.path();
}

TEST(InstallerFlow, NotACompressedFileGivesTheUnknownAlgorithmText) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n1:data.bin,0:\n");
    // The name has the packed form but the content lacks the SZDD signature, so the file is
    // rejected by what it holds and not copied as it is.
    TempTree::write(t.src() + "/data.bi_", "this is no compressed file at all");
    ScriptedUi ui;
    t.install(ui);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0], "Install failed. Unknown compression algorithm.");
}

// Nothing here creates disk2. The installer asks for the disk once, by its label and folder,
// before it reports the copy error; Ignore then gives up this one file and the run still ends with
// 0.
TEST(InstallerFlow, MissingFileAsksForItsDiskThenShowsTheCopyError) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n2:gone.txt,0:\n1:after.txt,0:\n");
    TempTree::write(t.src() + "/after.txt", "after");
    ScriptedUi ui;
    ui.copyErrorAnswers = {CopyErrorChoice::Ignore};
    ASSERT_EQ(t.install(ui), 0);
    ASSERT_EQ(ui.diskRequests.size(), 1u);
    EXPECT_EQ(ui.diskRequests[0], "Disk Two|" + t.src() + "/disk2");
    ASSERT_EQ(ui.copyErrors.size(), 1u);
    EXPECT_EQ(ui.copyErrors[0], "Path not found; unable to copy file\n" + t.src() + "/disk2/gone.txt");
    EXPECT_EQ(TempTree::read(t.dst() + "/after.txt"), "after");
}

TEST(InstallerFlow, UnwritableDestinationGivesACopyErrorAndExitAborts) {
    TempTree t;
    // A destination below a plain file can never be made, as root too.
    TempTree::write(t.root() + "/blocker", "x");
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n1:a.txt,0:\n");
    TempTree::write(t.src() + "/a.txt", "a");
    ScriptedUi ui;
    int rc = Installer(ui, t.environment()).run({t.src(), t.root() + "/blocker/dest"});
    // No answer is queued for the copy error; ScriptedUi then leaves the installation, which gives
    // 2.
    EXPECT_EQ(rc, 2);
    ASSERT_EQ(ui.copyErrors.size(), 1u);
    EXPECT_EQ(ui.copyErrors[0].find("Path not found; unable to copy file\n"), 0u) << ui.copyErrors[0];
    // Root is not held back by permission bits, so this case can only be tried as an ordinary
    // user.
    if (::geteuid() != 0) {
        TempTree u;
        TempTree::write(u.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n1:a.txt,0:\n");
        TempTree::write(u.src() + "/a.txt", "a");
        fs::create_directories(u.dst());
        // The folder can be found and entered, but no file can be made in it. That separates
        // "Access denied" from the "Path not found" above.
        fs::permissions(u.dst(), fs::perms::owner_read | fs::perms::owner_exec);
        ScriptedUi ui2;
        EXPECT_EQ(u.install(ui2), 2);
        ASSERT_EQ(ui2.copyErrors.size(), 1u);
        EXPECT_EQ(ui2.copyErrors[0].find("Access denied; unable to copy file\n"), 0u);
        // Write permission comes back before the tree goes away, since an ordinary user cannot
        // delete entries from a folder without it.
        fs::permissions(u.dst(), fs::perms::owner_all);
    }
}

TEST(InstallerFlow, SetupDialogRepeatsUntilTheSpaceCheckPasses) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks +
                                                   "[data]\ndefdir=" + t.dst() +
                                                   "\n[needed.space]\nminspace=999999999999999999\n"
                                                   "[app.copy.appstuff]\n");
    ScriptedUi ui;
    // The first answer accepts the folder and fails the space check, which brings the dialog back;
    // the empty second answer cancels it.
    ui.setupAnswers = {SetupChoice{t.dst(), true}, std::nullopt};
    // No folders are given on the command line, so the destination has to come from the dialog.
    int rc = Installer(ui, t.environment()).run({});
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(ui.setupShown, 2);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], kNoSpace);
    EXPECT_EQ(ui.messages[1], kAbortQuestion);
}

TEST(InstallerFlow, AbortDuringCopyingStopsBeforeTheRest) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n#f,0:\n[f]\n1:a\n1:b\n1:c\n");
    for (const char* f : {"/a", "/b", "/c"}) TempTree::write(t.src() + f, f);
    ScriptedUi ui;
    // The abort comes once the bar has advanced one step, after a is copied. The installer stops
    // before b and leaves a in place.
    ui.abortAfterAdvances = 1;
    EXPECT_EQ(t.install(ui), 2);
    EXPECT_TRUE(fs::exists(t.dst() + "/a"));
    EXPECT_FALSE(fs::exists(t.dst() + "/b"));
}

TEST(InstallerFlow, ProfileEntriesAndTheInstallationTime) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks +
                                                   "[app.copy.appstuff]\n"
                                                   "[Profile]\ndravex,dir,\"/opt/dravex\"\ndravex,installed,$T\n");
    TempTree::write(t.config() + "/dravex.ini", "[Dravex]\nINSTALLED=0x1\nother=kept\n");
    ScriptedUi ui;
    ASSERT_EQ(t.install(ui), 0);
    std::string ini = TempTree::read(t.config() + "/dravex.ini");
    // Section and key are matched without regard to case, so the $T entry finds INSTALLED and
    // leaves 0x1 alone. The new key dir joins the existing section at its end, without its quotes.
    EXPECT_EQ(ini, "[Dravex]\nINSTALLED=0x1\nother=kept\ndir=/opt/dravex\n");
    fs::remove(t.config() + "/dravex.ini");
    ScriptedUi ui2;
    ASSERT_EQ(t.install(ui2), 0);
    // With no old file both entries are written in script order. The time is in hexadecimal:
    // 0x5f5e100 is 100000000.
    EXPECT_EQ(TempTree::read(t.config() + "/dravex.ini"), "[dravex]\ndir=/opt/dravex\ninstalled=0x5f5e100\n");
}

TEST(InstallerFlow, ProgramGroupsBecomeMenuEntries) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf",
                    kDisks +
                        "[app.copy.appstuff]\n"
                        "[progman.groups]\n\"Dravex Tools\",1\n"
                        "[\"Dravex Tools\"]\n\"Dravex\",dravex,0:examples\\tank.dvx\n\"Read me\",@:/usr/bin/less,\"notes 100%\"\n");
    ScriptedUi ui;
    ASSERT_EQ(t.install(ui), 0);
    // The file name joins "dravex", the group and the title, in small letters with "-" for blanks:
    // "Dravex Tools" and "Dravex" give dravex-dravex-tools-dravex.
    std::string entry = TempTree::read(t.data() + "/applications/dravex-dravex-tools-dravex.desktop");
    EXPECT_NE(entry.find("Name=Dravex\n"), std::string::npos) << entry;
    // A program without a path code is placed in the destination folder, and "0:" in the argument
    // resolves there too.
    EXPECT_NE(entry.find("Exec=" + t.dst() + "/dravex " + t.dst() + "/examples/tank.dvx\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Categories=X-Dravex-dravex-tools;"), std::string::npos);
    std::string other = TempTree::read(t.data() + "/applications/dravex-dravex-tools-read-me.desktop");
    // "@:" leaves the path as written. The argument is quoted for its blank, and its % is doubled
    // because a single one starts a field code in an Exec line.
    EXPECT_NE(other.find("Exec=/usr/bin/less \"notes 100%%\"\n"), std::string::npos) << other;
    EXPECT_NE(TempTree::read(t.data() + "/desktop-directories/dravex-dravex-tools.directory").find("Name=Dravex Tools"),
              std::string::npos);
    // The menu picks its entries by this category, so it must be the same text as in the
    // Categories line of the entries.
    EXPECT_NE(TempTree::read(t.config() + "/menus/applications-merged/dravex-dravex-tools.menu")
                  .find("<Category>X-Dravex-dravex-tools</Category>"),
              std::string::npos);
}

TEST(InstallerFlow, WildcardsCopyEveryMatchAndSkipStarNames) {
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n#f,0:lib\n[f]\n1:lib*.so\n1:*.txt\n");
    TempTree::write(t.src() + "/liba.so", "A");
    TempTree::write(t.src() + "/libb.so", "B");
    TempTree::write(t.src() + "/c.txt", "C");  // "*.txt" starts with "*": skipped
    ScriptedUi ui;
    ASSERT_EQ(t.install(ui), 0);
    EXPECT_EQ(TempTree::read(t.dst() + "/lib/liba.so"), "A");
    EXPECT_EQ(TempTree::read(t.dst() + "/lib/libb.so"), "B");
    EXPECT_FALSE(fs::exists(t.dst() + "/lib/c.txt"));
    // The skipped "*.txt" entry must not be reported as a missing file either.
    EXPECT_TRUE(ui.copyErrors.empty());
}

TEST(InstallerFlow, ZipArchivesAreUnpackedByUnzip) {
    if (::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
    TempTree t;
    TempTree::write(t.src() + "/appsetup.inf", kDisks + "[app.copy.appstuff]\n1:extras.zip,0:extras\n");
    fs::copy_file(std::string(DRAVEX_SOURCE_DIR) + "/install/example/disk1/examples.zip", t.src() + "/extras.zip");
    ScriptedUi ui;
    ASSERT_EQ(t.install(ui), 0);
    EXPECT_TRUE(fs::exists(t.dst() + "/extras/oscillator.dvx"));
    // The archive is unpacked into the folder and does not itself stay there.
    EXPECT_FALSE(fs::exists(t.dst() + "/extras/extras.zip"));
}

TEST(InstallerFlow, MalformedScriptsNeverCrash) {
    const char* scripts[] = {
        "[app.copy.appstuff\n1:a,0:\n",
        "[app.copy.appstuff]\n#,0:\n#missing,0:\n\"unterminated,0:\n,,,,\n=\n",
        "[disks]\n=\n1\n[app.copy.appstuff]\n1:\n:\n1:a\n",
        "[progman.groups]\n,\n\"\",x\n[Profile]\n,\n,,\n[app.copy.appstuff]\n",
        "\x1a[app.copy.appstuff]\n1:a,0:\n",
    };
    for (const char* s : scripts) {
        TempTree t;
        TempTree::write(t.src() + "/appsetup.inf", s);
        ScriptedUi ui;
        // The scripts name files that do not exist. Ignoring the copy errors lets a run go on to
        // the later entries, where an unanswered one would end it.
        ui.copyErrorAnswers = {CopyErrorChoice::Ignore, CopyErrorChoice::Ignore, CopyErrorChoice::Ignore};
        int rc = t.install(ui);
        // The exact code is left open; what counts is that the run comes back with success, an
        // abort or a refused entry.
        EXPECT_TRUE(rc == 0 || rc == 2 || rc == 3) << s;
    }
}

}  // namespace
}  // namespace dvx::install::testing
