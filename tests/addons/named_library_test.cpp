// Which libraries a diagram can make the program load. A userFunction
// block whose library name was a path (relative to the diagram's folder or
// absolute) used to load that file on open, running its constructors from
// wherever an unpacked archive put it. Libraries load only by name from the
// add-on folders; a path loads nothing, names the library in its message,
// and the block stays as it was read so that saving keeps it. While loading
// is off (printing to a file, code generation) not even a library in the
// add-on folder is loaded.
#include "addon_fixture.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"

namespace dvx::test {
namespace {

const std::string kHeader = "; Dravex Block Diagram Format (DBDF)\r\n; test\r\nPV=1.500\r\n";

// One userFunction block naming `library`.MARK, with a value list and the
// DP/DL records a bound library would have written.
std::string blockRecords(const std::string& library) {
    const std::string end = "\r\n";
    return "N.1=\"userFunction\"(4,5)*1x1" + end + "n=\"" + library + ".MARK\"" + end + "DP=16" + end +
           "DLF[2]=" + end + "1.5" + end + "2.5" + end;
}

class NamedLibraryTest : public AddonTest {
protected:
    void SetUp() override {
        AddonTest::SetUp();
        marker_ = root_ / "marker";
        ::setenv("DRAVEX_ADDON_MARKER", marker_.c_str(), 1);
        diagramFolder_ = root_ / "unpacked";
        fs::create_directories(diagramFolder_ / "d");
        const fs::path lib = fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonmarker.so";
        fs::copy_file(lib, diagramFolder_ / "d" / "addonmarker.so");
        fs::copy_file(lib, diagramFolder_ / "addonmarker.so");
        // The diagram is read as if opened from its folder.
        ShellState& shell = shellState();
        shell.currentFileName = (diagramFolder_ / "evil.dvx").string();
        shell.currentDirectory = diagramFolder_.string();
        // An absolute name short enough for a block's text.
        shortFolder_ = fs::path("/tmp") / ("dvxnl-" + std::to_string(::getpid()));
        fs::create_directories(shortFolder_);
        fs::copy_file(lib, shortFolder_ / "addonmarker.so", fs::copy_options::overwrite_existing);
        savedPath_ = fs::current_path();
        fs::current_path(diagramFolder_);
    }
    void TearDown() override {
        fs::current_path(savedPath_);
        ::unsetenv("DRAVEX_ADDON_MARKER");
        std::error_code ec;
        fs::remove_all(shortFolder_, ec);
        AddonTest::TearDown();
    }
    static int load(const std::string& text) {
        int result = -1;
        const int code = runAtRecoveryPoint([&] { result = loadDiagramFromText(text, false); });
        return code ? -1 : result;
    }
    bool libraryRan() const { return fs::exists(marker_); }

    fs::path marker_;
    fs::path diagramFolder_;
    fs::path shortFolder_;
    fs::path savedPath_;
};

TEST_F(NamedLibraryTest, ALibraryNamedByAPathIsNeverLoadedAndTheBlockIsKeptForSaving) {
    const std::string absolute = (shortFolder_ / "addonmarker").string();
    const std::string table[] = {"d/addonmarker", "./addonmarker", "../unpacked/d/addonmarker", absolute};
    for (const std::string& name : table) {
        SCOPED_TRACE(name);
        testHost().clear();
        ASSERT_EQ(load(kHeader + blockRecords(name)), 1) << testHost().lastMessage();
        EXPECT_FALSE(libraryRan()) << "the file's constructor ran";
        EXPECT_EQ(loadedAddonLibraryCount(), 0);
        EXPECT_TRUE(testHost().sawMessage("Can't load User DLL '" + name + ".so': No such path"))
            << testHost().lastMessage();
        const std::string text = diagramFileText();
        EXPECT_NE(text.find(blockRecords(name)), std::string::npos) << text;
        resetCoreForTests();
    }
}

TEST_F(NamedLibraryTest, ALibraryNamedByNameLoadsFromTheAddonFolderOnly) {
    // Beside the diagram only: not loaded.
    ASSERT_EQ(load(kHeader + blockRecords("addonmarker")), 1);
    EXPECT_FALSE(libraryRan());
    EXPECT_TRUE(testHost().sawMessage("Can't load User DLL 'addonmarker.so': No such file"));
    resetCoreForTests();
    // Installed in the user's add-on folder: loaded and bound.
    fs::copy_file(fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonmarker.so", userFolder_ / "addonmarker.so");
    testHost().clear();
    ASSERT_EQ(load(kHeader + blockRecords("addonmarker")), 1);
    EXPECT_TRUE(libraryRan());
    EXPECT_EQ(loadedAddonLibraryCount(), 1);
    EXPECT_FALSE(testHost().sawMessage("Can't"));
}

TEST_F(NamedLibraryTest, NothingIsLoadedWhileLoadingIsOff) {
    fs::copy_file(fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonmarker.so", userFolder_ / "addonmarker.so");
    {
        const AddonLoadingOff off;
        const AddonLoadingOff nested;
        ASSERT_EQ(load(kHeader + blockRecords("addonmarker")), 1);
        EXPECT_EQ(loadAddonLibrary("addontest", true), nullptr);
        EXPECT_FALSE(libraryRan());
        EXPECT_EQ(loadedAddonLibraryCount(), 0);
        EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
        EXPECT_NE(diagramFileText().find(blockRecords("addonmarker")), std::string::npos);
    }
    void* handle = loadAddonLibrary("addontest", true);
    EXPECT_NE(handle, nullptr) << "loading is back on after the last guard";
    releaseAddonLibrary(handle);
}

}  // namespace
}  // namespace dvx::test
