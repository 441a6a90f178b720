// Recovery copies of unsaved diagrams. What broke before: nothing was kept
// when the program died; a minute of unsaved edits and a kill lost them all.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/diagram_commands.h"
#include "files/diagram_writer.h"
#include "files/recovery_copies.h"
#include "files/settings.h"
#include "file_test_support.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/shell_state.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

// The value of an environment variable for the length of a test.
class KeptVariable {
public:
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned. had_ keeps an unset variable apart from one set to an empty value.
    explicit KeptVariable(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        had_ = v != nullptr;
        if (had_) value_ = v;
    }
    // An unset variable is unset again instead of being left empty, so code that tells the two
    // apart finds what it would have found before.
    ~KeptVariable() {
        if (had_) ::setenv(name_, value_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A process id no program has now: a child that has ended.
long deadProcessId() {
    const pid_t child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the test program.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has been waited for by now. Unreaped, it would stay a zombie whose id still counts
    // as existing.
    return child;
}

class RecoveryCopiesTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/dravex-recovery-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        resetRecoveryCopiesForTests();
    }
    void TearDown() override {
        // The environment still names the temporary folder here, so the copy removed is the test's
        // own. The variables get their old values back only when the fixture object is destroyed,
        // after TearDown.
        removeRecoveryCopy();
        resetRecoveryCopiesForTests();
        // With an error code remove_all reports a failure instead of throwing, so the base class's
        // TearDown still runs.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        FileTest::TearDown();
    }
    static Node* gain(int x) { return createBlockOfType(findBlockType("gain"), x, 20); }
    std::string ownStem() const { return recoveryFolder() + "/" + std::to_string(::getpid()); }

    // These are read when the fixture is constructed, before SetUp redirects the first two. HOME
    // is kept as well because the folder test overwrites it.
    KeptVariable state_{"XDG_STATE_HOME"}, config_{"XDG_CONFIG_HOME"}, home_{"HOME"};
    fs::path dir_;
};

TEST_F(RecoveryCopiesTest, FolderFollowsXdgStateHomeElseTheHomeFolder) {
    struct Case {
        const char* state;   // null: unset
        const char* expected;
    };
    // Only an absolute path counts: an empty or relative XDG_STATE_HOME gives the same folder as
    // an unset one, the one below HOME.
    const Case cases[] = {
        {"/tmp/st", "/tmp/st/dravex/recovery"},
        {"", "/home/someone/.local/state/dravex/recovery"},
        {"relative", "/home/someone/.local/state/dravex/recovery"},
        {nullptr, "/home/someone/.local/state/dravex/recovery"},
    };
    ::setenv("HOME", "/home/someone", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state ? c.state : "(unset)");
        if (c.state) ::setenv("XDG_STATE_HOME", c.state, 1);
        else ::unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(recoveryFolder(), c.expected);
    }
}

TEST_F(RecoveryCopiesTest, AutoSaveSettingDefaultsToAMinuteAndZeroTurnsItOff) {
    // SetUp points XDG_CONFIG_HOME into a new, empty folder, so no stored key can supply this
    // value.
    EXPECT_EQ(autoSaveSeconds(), 60) << "no key";
    struct Case {
        int stored;
        int seconds;
    };
    // A stored negative number reads back as 0, which means off: -5 gives 0, while 15 and 600 come
    // back unchanged.
    for (const Case& c : {Case{15, 15}, Case{0, 0}, Case{-5, 0}, Case{600, 600}}) {
        writeSettingInt(kAutoSaveKey, c.stored);
        EXPECT_EQ(autoSaveSeconds(), c.seconds) << c.stored;
    }
}

TEST_F(RecoveryCopiesTest, CopyIsWrittenOnlyWhileModifiedAndRemovedAgain) {
    gain(30);
    shellState().currentFileName = (dir_ / "plant.dvx").string();
    setDiagramModified(false);
    EXPECT_FALSE(writeRecoveryCopy());
    EXPECT_FALSE(fs::exists(ownStem() + ".dvx"));

    setDiagramModified(true);
    // The time in the info file has whole seconds, so it is checked to lie between two clock
    // readings and not against one exact value.
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(writeRecoveryCopy());
    EXPECT_EQ(readAll(ownStem() + ".dvx"), diagramFileText(true));
    const std::string info = readAll(ownStem() + ".info");
    const std::string name = shellState().currentFileName;
    ASSERT_EQ(info.substr(0, name.size() + 1), name + "\n");
    // The time starts right after the name and its newline. atoll stops at the first character
    // that is not a digit, so lines after it do not disturb the result.
    const long long written = std::atoll(info.c_str() + name.size() + 1);
    EXPECT_GE(written, before);
    EXPECT_LE(written, std::time(nullptr));
    EXPECT_TRUE(orphanedRecoveryCopies().empty()) << "this program is running: its copy is not offered";

    removeRecoveryCopy();
    EXPECT_FALSE(fs::exists(ownStem() + ".dvx"));
    EXPECT_FALSE(fs::exists(ownStem() + ".info"));
}

TEST_F(RecoveryCopiesTest, OnlyCompleteCopiesOfEndedProgramsAreOffered) {
    fs::create_directories(recoveryFolder());
    const std::string folder = recoveryFolder() + "/";
    const long dead = deadProcessId();
    writeAll(folder + std::to_string(dead) + ".dvx", fileHeader());
    // The three lines of an info file are the diagram's name, the time the copy was written and
    // the diagram file's own modification time, which comes back as fileModifiedAt 42 below.
    writeAll(folder + std::to_string(dead) + ".info", "/work/a.dvx\n1700000000\n42\n");
    // An older copy of another ended program: offered first.
    const long older = deadProcessId();
    writeAll(folder + std::to_string(older) + ".dvx", fileHeader());
    // 1600000000 is earlier than 1700000000, so this copy has to come out as found[0] although it
    // is created second.
    writeAll(folder + std::to_string(older) + ".info", "/work/b.dvx\n1600000000\n0\n");
    // Not offered: a running program's copy, an info without its copy, a
    // file of another name, an info without a name.
    writeAll(folder + std::to_string(::getpid()) + ".dvx", fileHeader());
    writeAll(folder + std::to_string(::getpid()) + ".info", "/work/c.dvx\n1\n0\n");
    // The id is above the largest one Linux gives out, so no running process can have it and the
    // absent .dvx is what rules this entry out.
    writeAll(folder + "999999999.info", "/work/d.dvx\n1\n0\n");
    // Both files of this pair exist, so only the name, which is not a process id, can keep it from
    // being offered.
    writeAll(folder + "notes.info", "/work/e.dvx\n1\n0\n");
    writeAll(folder + "notes.dvx", fileHeader());
    const long nameless = deadProcessId();
    writeAll(folder + std::to_string(nameless) + ".dvx", fileHeader());
    writeAll(folder + std::to_string(nameless) + ".info", "");

    const std::vector<RecoveryCopy> found = orphanedRecoveryCopies();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].diagramName, "/work/b.dvx");
    EXPECT_EQ(found[0].writtenAt, 1600000000);
    EXPECT_EQ(found[1].diagramName, "/work/a.dvx");
    EXPECT_EQ(found[1].fileModifiedAt, 42);
    EXPECT_EQ(found[1].copyPath, folder + std::to_string(dead) + ".dvx");

    // Discarding removes both files of the pair and leaves the other program's copy on offer.
    discardRecoveryCopy(found[0]);
    EXPECT_FALSE(fs::exists(found[0].copyPath));
    EXPECT_FALSE(fs::exists(found[0].infoPath));
    EXPECT_EQ(orphanedRecoveryCopies().size(), 1u);
}

// The diagram file, then a recovery copy with one more block (the unsaved
// edit), restored into a new session.
class RestoreTest : public RecoveryCopiesTest {
protected:
    void SetUp() override {
        RecoveryCopiesTest::SetUp();
        original_ = (dir_ / "plant.dvx").string();
        gain(30);
        ASSERT_TRUE(saveDiagram(original_.c_str()));
        shellState().currentFileName = original_;
        // Taken right after the save, so the stamp describes the file with one block. The second
        // block exists only in the recovery copy.
        stampDiagramFile();
        gain(90);
        setDiagramModified(true);
        ASSERT_TRUE(writeRecoveryCopy());
        copy_ = recoveryFolder() + "/" + std::to_string(::getpid()) + ".dvx";
        // The copy is put aside under another name because removeRecoveryCopy below deletes the
        // one named after this process.
        fs::copy_file(copy_, (dir_ / "copy.dvx"));
        copy_ = (dir_ / "copy.dvx").string();
        // Read before newDiagram replaces the diagram that the stamp belongs to.
        stamp_ = diagramFileStamp().modified;
        removeRecoveryCopy();
        setDiagramModified(false);
        ASSERT_TRUE(newDiagram());
        ASSERT_EQ(blockCount(), 0);
    }
    std::string original_, copy_;
    std::int64_t stamp_ = 0;
};

TEST_F(RestoreTest, RestoredCopyIsTheModifiedDiagramUnderItsOwnName) {
    ASSERT_TRUE(restoreRecoveryCopy(copy_, original_, stamp_));
    EXPECT_EQ(blockCount(), 2);
    EXPECT_EQ(currentFileName(), original_);
    EXPECT_TRUE(diagramModified());
    EXPECT_FALSE(fs::exists(copy_)) << "the restored copy is gone";
    ASSERT_TRUE(saveDiagram());
    EXPECT_TRUE(testHost().messages.empty()) << "the file did not change: no question";
    EXPECT_FALSE(diagramModified());
    // The diagram is emptied and read back from disk, so the count of 2 comes from the saved file
    // and not from the blocks still in memory.
    clearDiagram();
    ASSERT_EQ(load(readAll(original_)), 1);
    EXPECT_EQ(blockCount(), 2) << "the unsaved block reached the file";
}

TEST_F(RestoreTest, SaveAsksWhenTheFileChangedSinceTheCopysDiagramWasRead) {
    ASSERT_TRUE(restoreRecoveryCopy(copy_, original_, stamp_));
    const std::string changed = readAll(original_) + "; changed elsewhere\r\n";
    writeAll(original_, changed);
    // Rewriting the file within the clock's resolution could leave its time equal to the stamp.
    // Five seconds ahead makes the change certain to show.
    fs::last_write_time(original_, fs::file_time_type::clock::now() + std::chrono::seconds(5));

    testHost().answer(DVX_IDCANCEL);
    EXPECT_FALSE(saveDiagram());
    EXPECT_NE(testHost().lastMessage().find("has changed"), std::string::npos) << testHost().lastMessage();
    EXPECT_EQ(readAll(original_), changed) << "Cancel keeps the other change";

    // Cancel wrote nothing, so the same save is tried again. With Yes it replaces the file, and
    // the line added from outside is gone.
    testHost().answer(DVX_IDYES);
    EXPECT_TRUE(saveDiagram());
    EXPECT_NE(readAll(original_), changed);
    EXPECT_FALSE(diagramModified());
}

}  // namespace
}  // namespace dvx::test
