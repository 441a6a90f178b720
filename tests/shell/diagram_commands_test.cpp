// New, Open, Add, Save and Exit on the current diagram, with a fake diagram
// reader and writer standing in for the file module.
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>

#include "model/run_guard.h"
#include "model/util/command_numbers.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

// Replaces the read, write and clear hooks with lambdas that only record their calls, so the tests
// drive New, Open, Add, Save and Exit without a real diagram being parsed. A read succeeds exactly
// when the path exists, a write returns writeSucceeds, and a clear is merely counted. A test sets
// the shell state, queues host answers or dialog file names, runs a function or a command number,
// and compares the recorded calls with the state left behind. The hooks capture the fixture
// itself, so they must not run once it is gone.
class DiagramCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        DiagramHooks& h = diagramHooks();
        h.read = [this](const std::string& path, bool add) {
            reads.push_back(path);
            readAsAdd = add;
            // Noted inside the call because a command may change directory for the read and go
            // back afterwards; once it has returned, this can no longer be seen.
            readDirectory = std::filesystem::current_path().string();
            return std::filesystem::exists(path);
        };
        h.write = [this](const std::string& path) {
            writes.push_back(path);
            // Nothing reaches the disk here, so a test that needs the saved bytes has to install
            // its own writer.
            return writeSucceeds;
        };
        h.clearDiagram = [this] { ++clears; };
        // These are the window's File commands.
        shellState().windowSession = true;
        // The flag is static and would carry a true from one test into the next, so it is cleared
        // before each test.
        running = false;
        setRunActiveQuery([] { return running; });
    }

    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::string readDirectory;
    bool readAsAdd = false;
    bool writeSucceeds = true;
    // Static so that the run query can read it without capturing the fixture.
    static inline bool running = false;
    int clears = 0;
};

struct ExtensionCase {
    const char* typed;
    const char* read;   // relative to the temporary folder
};

// The last row has a dot in the folder name only: "run.v2/model" still gets ".dvx", so the
// extension must be looked for in the last path component, not in the whole path.
const ExtensionCase kExtensionCases[] = {
    {"model", "model.dvx"},
    {"model.txt", "model.txt"},
    {"model.dvx", "model.dvx"},
    {"run.v2/model", "run.v2/model.dvx"},
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface rather
// than TestWithParam.
class DefaultExtension : public DiagramCommands,
                         public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(DefaultExtension, IsAppendedOnlyWhenTheNameHasNoExtension) {
    const ExtensionCase& c = GetParam();
    // The typed names are relative and the expected paths are built from the temporary folder, so
    // that folder has to be the current one.
    std::filesystem::current_path(tempDir());
    // The result is ignored on purpose: none of these files exists, so the open fails, but the
    // reader has recorded the completed path by then.
    openDiagramFile(c.typed);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], (tempDir() / c.read).string());
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultExtension, ::testing::ValuesIn(kExtensionCases));

TEST_F(DiagramCommands, WithoutAReaderOpeningFails) {
    diagramHooks().read = nullptr;
    // The file does exist, so the failure can only come from the empty reader hook.
    const std::string path = makeFile("model.dvx");
    EXPECT_FALSE(openDiagramFile(path));
    EXPECT_EQ(host().lastMessage(), "Can't open " + path);
    EXPECT_EQ(currentFileName(), "Diagram1");
}

TEST_F(DiagramCommands, FailedOpenShowsTheTypedNameAndLeavesANewDiagram) {
    std::filesystem::current_path(tempDir());
    EXPECT_FALSE(openDiagramFile("missing"));
    // The message carries the added extension but not the folder: "missing" is reported as
    // "missing.dvx", although the reader gets a full path.
    EXPECT_EQ(host().lastMessage(), "Can't open missing.dvx");
    EXPECT_EQ(currentFileName(), "Diagram1");
    EXPECT_FALSE(diagramModified());
    EXPECT_EQ(clears, 2);   // New, then again after the failed read
    EXPECT_TRUE(recentFileEntry(0).empty());
}

TEST_F(DiagramCommands, SuccessfulOpenSetsTheCurrentDiagramState) {
    const std::string path = makeFile("models/tank.dvx");
    setDiagramModified(false);
    // Set to true beforehand so that the false expected below proves that opening resets it.
    simSettings().autoRestart = true;
    EXPECT_TRUE(openDiagramFile(path));
    EXPECT_FALSE(readAsAdd);
    // The reader already runs inside the file's folder, so the directory change has to come before
    // the read, not after it.
    EXPECT_EQ(readDirectory, (tempDir() / "models").string());
    EXPECT_EQ(std::filesystem::current_path(), tempDir() / "models");
    EXPECT_EQ(currentFileName(), path);
    EXPECT_EQ(shellState().currentDirectory, (tempDir() / "models").string());
    EXPECT_FALSE(diagramModified());
    EXPECT_FALSE(shellState().diagramReadOnly);
    EXPECT_FALSE(simSettings().autoRestart);
    EXPECT_EQ(currentTitle(), "Dravex-" + path);
    EXPECT_EQ(recentFileEntry(0), path);
    EXPECT_TRUE(host().messages.empty());
}

TEST_F(DiagramCommands, ReadOnlyComesFromTheFileOrTheDialog) {
    const std::string locked = makeFile("locked.dvx");
    // Mode 0444 takes the write permission away from everyone, owner included.
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_TRUE(openDiagramFile(locked));
    EXPECT_TRUE(shellState().diagramReadOnly);

    const std::string open = makeFile("open.dvx");
    EXPECT_TRUE(openDiagramFile(open));
    EXPECT_FALSE(shellState().diagramReadOnly);
    // The same writable file opened again, now with the read-only argument, shows that the flag
    // can come from the caller alone; the open just before shows that it is also cleared again.
    EXPECT_TRUE(openDiagramFile(open, true));
    EXPECT_TRUE(shellState().diagramReadOnly);

    // A read-only diagram is not saved over: Save asks for a new name.
    ScriptedView dialogs;
    // No file name is queued, so the dialog yields none and the save ends without a write.
    setView(&dialogs);
    EXPECT_FALSE(saveDiagram());
    EXPECT_EQ(dialogs.saveOffers, (std::vector<std::string>{open}));
    EXPECT_TRUE(writes.empty());
}

// A damaged file once opened like a sound one: it joined the recent-file
// list and Save wrote over it, making the damage permanent; and a batch
// run went on with the half of the diagram that had been read.
TEST_F(DiagramCommands, DamagedFileOpensRecoveredOffTheRecentListAndSaveAsksForAName) {
    struct Case {
        ReadDamage damage;
        unsigned startupFlags;
        bool opens;
        bool recovered;
    };
    // An incomplete file appears twice: with no startup flags it opens as recovered, with the
    // flags of a batch run it is refused. A merely recovered file opens under both.
    const Case cases[] = {
        {ReadDamage::none, 0, true, false},
        {ReadDamage::recovered, 0, true, true},
        {ReadDamage::incomplete, 0, true, true},
        {ReadDamage::recovered, kStartRun | kNoEndMessage | kExitAfterRun, true, true},
        {ReadDamage::incomplete, kStartRun | kNoEndMessage | kExitAfterRun, false, false},
    };
    for (const Case& c : cases) {
        // Every round uses the same path, so an entry left by a sound round would make a damaged
        // one look as if it had been listed.
        resetRecentFilesForTests();
        writes.clear();
        host().clear();
        shellState().startupFlags = c.startupFlags;
        diagramHooks().lastReadDamage = [&c] { return c.damage; };
        const std::string path = makeFile("damaged.dvx");
        const int index = static_cast<int>(&c - cases);
        EXPECT_EQ(openDiagramFile(path), c.opens) << index;
        EXPECT_EQ(shellState().diagramRecovered, c.recovered) << index;
        // Three titles are possible: the path, the path followed by " (recovered)", or
        // Dravex-Diagram1 when the open was refused.
        EXPECT_EQ(currentTitle(), c.opens ? "Dravex-" + path + (c.recovered ? " (recovered)" : "")
                                          : std::string("Dravex-Diagram1"))
            << index;
        EXPECT_EQ(recentFileEntry(0), c.opens && !c.recovered ? path : "") << index;
        if (!c.opens) {
            EXPECT_TRUE(host().sawMessage("Can't open " + path)) << index;
            continue;
        }
        ScriptedView dialogs;
        const std::string kept = (tempDir() / "kept.dvx").string();
        // Queued in every round but wanted only when Save asks for a name; the sound file must be
        // written to its own path with the dialog unused.
        dialogs.filesToSave.push_back(kept);
        setView(&dialogs);
        EXPECT_TRUE(saveDiagram()) << index;
        // The view is a local of this round, so it is taken out before it is destroyed.
        setView(nullptr);
        if (c.recovered) {
            EXPECT_EQ(dialogs.saveOffers, (std::vector<std::string>{path})) << index;
            EXPECT_EQ(writes, (std::vector<std::string>{kept})) << index;
            EXPECT_FALSE(shellState().diagramRecovered) << "saved under a new name, it is sound";
        } else {
            EXPECT_TRUE(dialogs.saveOffers.empty()) << index;
            EXPECT_EQ(writes, (std::vector<std::string>{path})) << index;
        }
    }
}

TEST_F(DiagramCommands, OpenedDiagramsJoinTheRecentListOnlyInTheWindow) {
    shellState().windowSession = false;   // a batch run, a print job
    EXPECT_TRUE(openDiagramFile(makeFile("batch.dvx")));
    EXPECT_TRUE(recentFileEntry(0).empty());
    shellState().windowSession = true;
    const std::string mine = makeFile("mine.dvx");
    EXPECT_TRUE(openDiagramFile(mine));
    EXPECT_EQ(recentFileEntry(0), mine);
}

TEST_F(DiagramCommands, RecentEntryReopensAndMovesToTheFront) {
    const std::string a = makeFile("a.dvx");
    const std::string b = makeFile("b.dvx");
    openDiagramFile(a);
    openDiagramFile(b);
    ASSERT_EQ(recentFileEntry(1), a);
    // The command number is the first recent-file command plus the list index. The list is b, a at
    // this point, so index 1 reopens a.
    EXPECT_EQ(dispatchCommand(kCmdFirstRecentFile + 1), CommandResult::kHandled);
    EXPECT_EQ(currentFileName(), a);
    EXPECT_EQ(recentFileEntry(0), a);
    EXPECT_EQ(recentFileEntry(1), b);
    // Reopening moves the entry instead of adding a second one, so the list still ends after two.
    EXPECT_TRUE(recentFileEntry(2).empty());
}

struct QuestionCase {
    int answer;
    bool proceeds;
    int writes;
};

const QuestionCase kQuestionCases[] = {
    {DVX_IDYES, true, 1},
    {DVX_IDNO, true, 0},
    {DVX_IDCANCEL, false, 0},
};

class UnsavedChanges : public DiagramCommands,
                       public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(UnsavedChanges, NewAsksAndFollowsTheAnswer) {
    const QuestionCase& c = GetParam();
    shellState().currentFileName = (tempDir() / "work.dvx").string();
    setDiagramModified(true);
    host().answer(c.answer);
    // Yes saves and goes on, No goes on without saving, Cancel stops with name and modified flag
    // untouched.
    EXPECT_EQ(newDiagram(), c.proceeds);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Save changes to " + (tempDir() / "work.dvx").string() + "?");
    // The mask drops the icon bits, so only the set of buttons is fixed by this check.
    EXPECT_EQ(host().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_YESNOCANCEL);
    EXPECT_EQ(static_cast<int>(writes.size()), c.writes);
    EXPECT_EQ(currentFileName(), c.proceeds ? "Diagram1" : (tempDir() / "work.dvx").string());
    EXPECT_EQ(diagramModified(), !c.proceeds);
}

TEST_P(UnsavedChanges, OpenIsAbandonedOnCancel) {
    const QuestionCase& c = GetParam();
    const std::string path = makeFile("next.dvx");
    setDiagramModified(true);
    shellState().currentFileName = (tempDir() / "work.dvx").string();
    host().answer(c.answer);
    EXPECT_EQ(openDiagramFile(path), c.proceeds);
    // The question comes before the read: on Cancel the reader is not called at all.
    EXPECT_EQ(reads.size(), c.proceeds ? 1u : 0u);
}

// One table feeds both tests above, so three answers make six runs.
INSTANTIATE_TEST_SUITE_P(Answers, UnsavedChanges, ::testing::ValuesIn(kQuestionCases));

// Two windows on one file: window B's Save used to write over the file that
// window A had saved in the meantime, silently undoing A's change. A file
// changed on disk since it was read or last written now gets a question;
// only Yes overwrites it, and a run that cannot answer keeps it.
struct ChangedOnDiskCase {
    const char* name;
    bool changeIt;            // someone else saves the file after we read it
    // Has a meaning only when changeIt is true.
    bool inPlace;             // ... by rewriting it (else by replacing it)
    std::deque<int> answers;  // empty: the batch answer
    bool asked;
    const char* writtenTo;    // "" nothing written, "same" or "other.dvx"
};

TEST_F(DiagramCommands, SaveAsksBeforeOverwritingAFileChangedOnDisk) {
    namespace fs = std::filesystem;
    auto contentsOf = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    const ChangedOnDiskCase cases[] = {
        {"unchanged file", false, false, {}, false, "same"},
        {"replaced, Yes overwrites", true, false, {DVX_IDYES}, true, "same"},
        {"rewritten in place, Yes overwrites", true, true, {DVX_IDYES}, true, "same"},
        {"replaced, No saves under another name", true, false, {DVX_IDNO}, true, "other.dvx"},
        {"replaced, Cancel saves nothing", true, false, {DVX_IDCANCEL}, true, ""},
        {"replaced, batch answer saves nothing", true, false, {}, true, ""},
    };
    for (const ChangedOnDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        host().clear();
        ScriptedView dialogs;
        setView(&dialogs);
        if (std::string(c.writtenTo) == "other.dvx") dialogs.filesToSave.push_back((tempDir() / "other.dvx").string());
        // This writer really changes the file, unlike the fixture's, so the second save further
        // down meets a file whose content and time come from our own write.
        diagramHooks().write = [this](const std::string& path) {
            writes.push_back(path);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "ours\n";
            return true;
        };
        writes.clear();
        const std::string path = makeFile("shared.dvx", "first\n");
        // Clears what an earlier round may have left; removing a file that is not there is no
        // error.
        fs::remove(tempDir() / "other.dvx");
        ASSERT_TRUE(openDiagramFile(path));
        if (c.changeIt) {
            if (c.inPlace) {
                // Same size, only the contents and the time differ.
                const auto before = fs::last_write_time(path);
                // Opening for both input and output avoids truncation, so the same file stays in
                // place, and "FIRST\n" has the six bytes of "first\n".
                std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << "FIRST\n";
                // Two seconds are added so that the time differs however quickly the round runs.
                fs::last_write_time(path, before + std::chrono::seconds(2));
            } else {
                std::ofstream(path + ".new", std::ios::binary) << "theirs\n";
                // The rename puts a different file under the same path, as programs do that save
                // to a temporary file first.
                fs::rename(path + ".new", path);
            }
        }
        // Taken after the foreign change, so "unchanged" below means that the other side's bytes
        // survived.
        const std::string before = contentsOf(path);
        setDiagramModified(true);
        for (int a : c.answers) host().answer(a);
        const bool saved = saveDiagram();

        // Compared with the expected flag in both directions: a question about an untouched file
        // fails the test too.
        EXPECT_EQ(host().sawMessage("The file " + path + " has been changed on disk"), c.asked);
        const std::string to = c.writtenTo;
        EXPECT_EQ(saved, !to.empty());
        const std::string now = contentsOf(path);
        if (to == "same") {
            EXPECT_EQ(writes, (std::vector<std::string>{path}));
            EXPECT_EQ(now, "ours\n");
        } else {
            EXPECT_EQ(now, before) << "the other save is kept";
            if (to.empty()) EXPECT_TRUE(writes.empty());
            else EXPECT_EQ(writes, (std::vector<std::string>{(tempDir() / to).string()}));
        }
        EXPECT_EQ(diagramModified(), to.empty());

        // Our own save is the known version now: saving again asks nothing.
        if (saved) {
            // Forgets the first question, so the check below sees only messages of the second
            // save.
            host().clear();
            setDiagramModified(true);
            EXPECT_TRUE(saveDiagram());
            EXPECT_FALSE(host().sawMessage("changed on disk"));
        }
        setView(nullptr);
    }
}

TEST_F(DiagramCommands, NewDoesNotDiscardWhenTheSaveFails) {
    shellState().currentFileName = (tempDir() / "work.dvx").string();
    setDiagramModified(true);
    // The user answers Yes but the write fails, so New has to stop before clearing; otherwise the
    // only copy of the changes would be lost.
    writeSucceeds = false;
    host().answer(DVX_IDYES);
    EXPECT_FALSE(newDiagram());
    EXPECT_TRUE(diagramModified());
    EXPECT_EQ(clears, 0);
}

TEST_F(DiagramCommands, NewKeepsTheIntegrationMethod) {
    simSettings().method = kMethodBackwardEuler;
    // A value off the default, so the check below shows that New did reset the other settings and
    // the method was kept on purpose, not because nothing was reset.
    simSettings().endTime = 99.0;
    EXPECT_EQ(dispatchCommand(kCmdNew), CommandResult::kHandled);
    EXPECT_EQ(simSettings().method, kMethodBackwardEuler);
    EXPECT_EQ(simSettings().endTime, SimSettings{}.endTime);
}

TEST_F(DiagramCommands, SaveWritesTheCurrentFileAndClearsModified) {
    const std::string path = makeFile("plant.dvx");
    openDiagramFile(path);
    setDiagramModified(true);
    EXPECT_EQ(dispatchCommand(kCmdSave), CommandResult::kHandled);
    EXPECT_EQ(writes, (std::vector<std::string>{path}));
    EXPECT_FALSE(diagramModified());

    // A failed write must leave the diagram marked modified, or a later New or Exit would drop the
    // changes without asking.
    writeSucceeds = false;
    setDiagramModified(true);
    EXPECT_FALSE(saveDiagram());
    EXPECT_TRUE(diagramModified());
}

TEST_F(DiagramCommands, AddMergesMarksModifiedAndRestoresTheDirectory) {
    const std::string part = makeFile("parts/valve.dvx");
    // The starting folder differs from the part's folder, so the return to it after the read can
    // be seen.
    std::filesystem::current_path(tempDir());
    ScriptedView dialogs;
    dialogs.filesToOpen.push_back(part);
    setView(&dialogs);
    EXPECT_EQ(dispatchCommand(kCmdAdd), CommandResult::kHandled);
    EXPECT_EQ(dialogs.openTitles, (std::vector<std::string>{"Add File"}));
    EXPECT_EQ(reads, (std::vector<std::string>{part}));
    EXPECT_TRUE(readAsAdd);
    EXPECT_EQ(readDirectory, (tempDir() / "parts").string());
    EXPECT_EQ(std::filesystem::current_path(), tempDir());
    EXPECT_TRUE(diagramModified());
    // Add merges into the present diagram, so nothing may be cleared.
    EXPECT_EQ(clears, 0);
}

TEST_F(DiagramCommands, ExitIsRefusedSilentlyDuringARun) {
    running = true;
    // With unsaved changes present, the empty message list shows that the run is checked before
    // the save question is put.
    setDiagramModified(true);
    EXPECT_FALSE(exitProgram());
    EXPECT_TRUE(host().messages.empty());
    EXPECT_FALSE(shellState().quitRequested);
}

TEST_F(DiagramCommands, ExitCancelKeepsTheProgramOpen) {
    setDiagramModified(true);
    host().answer(DVX_IDCANCEL);
    // The command counts as handled even when the user cancels; only quitRequested tells whether
    // the program will end.
    EXPECT_EQ(dispatchCommand(kCmdExit), CommandResult::kHandled);
    EXPECT_FALSE(shellState().quitRequested);
    EXPECT_EQ(clears, 0);

    // The cancelled attempt left the diagram modified, so the question comes again; No discards
    // the changes, and the diagram is cleared just this once.
    host().answer(DVX_IDNO);
    EXPECT_TRUE(exitProgram());
    EXPECT_TRUE(shellState().quitRequested);
    EXPECT_EQ(clears, 1);
}

}  // namespace
}  // namespace dvx::test
