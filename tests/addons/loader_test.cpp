// The add-on loading rule: file names, the search folders (the user's
// folder first, then the program's, never the current directory) and the
// failure reasons of files that do not load.
#include "addon_fixture.h"

namespace dvx::test {
namespace {

using LoaderTest = AddonTest;

// Only the end of the name counts: "v1.2/lib" has a dot in its folder but no extension, so it gets
// ".so", while ".dll" in either case is replaced.
TEST_F(LoaderTest, FileNamesFollowTheExtensionRule) {
    const struct {
        const char* name;
        const char* file;
    } table[] = {
        {"minmax", "minmax.so"},
        {"other.so", "other.so"},
        {"MINMAXLIB.DLL", "MINMAXLIB.so"},
        {"old.dll", "old.so"},
        {"v1.2/lib", "v1.2/lib.so"},
        {"../libs/solver.so", "../libs/solver.so"},
    };
    for (const auto& c : table) EXPECT_EQ(addonFileName(c.name), c.file) << c.name;
}

TEST_F(LoaderTest, TheUsersFolderComesBeforeTheProgramsAndTheCurrentDirectoryIsNeverSearched) {
    // At first only the program's folder holds the library, so it must be found there. The same
    // file is then copied into the user's folder, and the answer has to change with nothing else
    // altered.
    const fs::path programCopy = fs::path(programLibraryFolder()) / "minmaxlib.so";
    ASSERT_TRUE(fs::exists(programCopy)) << programCopy;
    EXPECT_EQ(resolveAddonPath("minmaxlib"), programCopy.string());
    fs::copy_file(programCopy, userFolder_ / "minmaxlib.so");
    EXPECT_EQ(resolveAddonPath("minmaxlib"), (userFolder_ / "minmaxlib.so").string());

    const fs::path here = root_ / "cwd";
    fs::create_directories(here);
    // A copy of a library that does load, under a name used nowhere else: if the search looked in
    // the current directory, the load would succeed instead of failing.
    fs::copy_file(userFolder_ / "addontest.so", here / "onlyhere.so");
    // The current directory belongs to the whole process, so it is put back right after the load
    // and before any check.
    const fs::path saved = fs::current_path();
    fs::current_path(here);
    int reason = 0;
    void* handle = loadAddonLibrary("onlyhere", true, &reason);
    fs::current_path(saved);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(reason, kLoadNoSuchFile);
    EXPECT_EQ(testHost().lastMessage(), "Can't load User DLL 'onlyhere.so': No such file");
}

// Both files are created in the user's folder, so they are found and then refused for their
// content: one holds plain text, the other no bytes at all.
TEST_F(LoaderTest, FilesThatDoNotLoadGiveTheirReason) {
    std::ofstream(userFolder_ / "text.so") << "not a library";
    std::ofstream(userFolder_ / "empty.so");
    // The rows part a missing file from a missing folder, and both from a file that exists but is
    // no library. addonunresolved is a real library with an undefined symbol; it falls under none
    // of the named reasons and is reported as "?".
    const struct {
        const char* name;
        int reason;
        const char* message;
    } table[] = {
        {"nosuch", kLoadNoSuchFile, "Can't load User DLL 'nosuch.so': No such file"},
        {"/no/such/folder/lib.so", kLoadNoSuchPath, "Can't load User DLL '/no/such/folder/lib.so': No such path"},
        {"text", kLoadBadExe, "Can't load User DLL 'text.so': Bad exe"},
        {"empty.so", kLoadBadExe, "Can't load User DLL 'empty.so': Bad exe"},
        {"addonunresolved", kLoadOther, "Can't load User DLL 'addonunresolved.so': ?"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        testHost().clear();
        // A value that is none of the expected reasons, so a reason left unwritten shows up.
        int reason = 12345;
        EXPECT_EQ(loadAddonLibrary(c.name, true, &reason), nullptr);
        EXPECT_EQ(reason, c.reason);
        // Must stop the test here when it fails, since the next lines read messages[0].
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().messages[0].text, c.message);
        EXPECT_EQ(testHost().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
        // Emptied so that the silent second load is judged on its own messages.
        testHost().clear();
        EXPECT_EQ(loadAddonLibrary(c.name, false), nullptr);
        EXPECT_TRUE(testHost().messages.empty()) << "no report asked for";
    }
}

// Interface 1 counted a List in 16 bits; a library that says it was built
// for it reads every list's count from the wrong bytes, and was loaded.
TEST_F(LoaderTest, ALibraryBuiltForAnotherInterfaceIsRefused) {
    const struct {
        const char* name;
        bool loads;
    } table[] = {{"addonversion1", false}, {"addonversion2", true}, {"addonversion3", false}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".so";
        fs::copy_file(fs::path(DRAVEX_ADDON_TEST_LIBS) / file, userFolder_ / file);
        testHost().clear();
        int reason = 0;
        void* handle = loadAddonLibrary(c.name, true, &reason);
        EXPECT_EQ(handle != nullptr, c.loads);
        if (handle) {
            EXPECT_NE(addonExport(handle, "VERSIONED"), nullptr);
            releaseAddonLibrary(handle);
            continue;
        }
        EXPECT_EQ(reason, kLoadWrongVersion);
        EXPECT_EQ(testHost().lastMessage(), "Can't load User DLL '" + file + "': Wrong Win version");
    }
}

// A cut copy of a good library used to fault inside the loader (the
// segments it maps reach past the end of the file); it is refused as a
// file that is not a library.
TEST_F(LoaderTest, ACutLibraryIsRefusedAsNotALibrary) {
    std::ifstream in(fs::path(DRAVEX_ADDON_TEST_LIBS) / "addontest.so", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 4000u);
    for (std::size_t keep : {std::size_t{3000}, std::size_t{64}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        std::ofstream(userFolder_ / "cut.so", std::ios::binary | std::ios::trunc) << whole.substr(0, keep);
        testHost().clear();
        int reason = 0;
        EXPECT_EQ(loadAddonLibrary("cut", true, &reason), nullptr);
        EXPECT_EQ(reason, kLoadBadExe);
        EXPECT_EQ(testHost().lastMessage(), "Can't load User DLL 'cut.so': Bad exe");
    }
    std::ofstream(userFolder_ / "cut.so", std::ios::binary | std::ios::trunc) << whole;
    void* handle = loadAddonLibrary("cut", true);
    EXPECT_NE(handle, nullptr) << "the whole file loads";
    releaseAddonLibrary(handle);
}

TEST_F(LoaderTest, ALoadedLibraryResolvesTheProgramsExports) {
    void* handle = loadAddonLibrary("addontest", true);
    ASSERT_NE(handle, nullptr) << testHost().lastMessage();
    EXPECT_NE(addonExport(handle, "LAYOUT"), nullptr);
    EXPECT_EQ(addonExport(handle, "NOSUCHEXPORT"), nullptr);
    // The count covers every library now loaded, so this holds only if none is left over from
    // before; the handle is released at the end for the same reason.
    EXPECT_EQ(loadedAddonLibraryCount(), 1);
    releaseAddonLibrary(handle);
}

// Regression guard for the export table: a library naming every export the
// core defines loads with all its symbols bound at once.
TEST_F(LoaderTest, EveryCoreExportResolvesForALoadedLibrary) {
    fs::copy_file(fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonexports.so", userFolder_ / "addonexports.so");
    void* handle = loadAddonLibrary("addonexports", true);
    ASSERT_NE(handle, nullptr) << testHost().lastMessage() << " " << ::dlerror();
    auto resolved = reinterpret_cast<int (*)()>(addonExport(handle, "addonexportsResolved"));
    auto listed = reinterpret_cast<int (*)()>(addonExport(handle, "addonexportsListed"));
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed(), 56);
    EXPECT_EQ(resolved(), listed());
    releaseAddonLibrary(handle);
}

}  // namespace
}  // namespace dvx::test
