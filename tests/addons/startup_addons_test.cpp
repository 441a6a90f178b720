// The add-on list of the settings file at start-up: the names and the file
// they load, a library that fails leaving the rest to load, dvxInit's block
// group, the 16th library refused, and the blocks of a group bound to their
// functions.
#include "addon_fixture.h"
#include "files/settings.h"
#include "files/settings_keys.h"

namespace dvx::test {
namespace {

// Only the first field of the library's record is needed. Used through a pointer into the library,
// this shortened form fits as long as initCalls stays first there.
struct AddonTestState {
    int initCalls;
};

class StartupAddonsTest : public AddonTest {
protected:
    // A failing ASSERT returns from this helper only, so the test that called it carries on and is
    // marked as failed.
    void list(const std::string& value) { ASSERT_TRUE(writeSettingText(kAddonsKey, value)); }
    // Each library file has a record of its own, so the file name decides whose counter is read.
    AddonTestState* stateOf(const char* file) {
        return libraryState<AddonTestState>(userFolder_ / file, "addontestState");
    }
};

TEST_F(StartupAddonsTest, ListNamesAreSplitAtCommasAndTrimmed) {
    // Pieces that are empty after trimming are dropped, wherever they stand: ",,a,,b ," gives just
    // "a" and "b".
    const struct {
        const char* value;
        std::vector<std::string> names;
    } table[] = {
        {"", {}},
        {"one", {"one"}},
        {" one , two.so,", {"one", "two.so"}},
        {",,a,,b ,", {"a", "b"}},
    };
    for (const auto& c : table) EXPECT_EQ(addonListNames(c.value), c.names) << c.value;
}

TEST_F(StartupAddonsTest, ANameWithoutExtensionGetsSoAndANameWithOneLoadsAsWritten) {
    // A copy under another file name is loaded as a second library with its own static data, so
    // each of the two can show its own single dvxInit call.
    fs::copy_file(userFolder_ / "addontest.so", userFolder_ / "other.so");
    list("addontest,other.so");
    EXPECT_EQ(loadStartupAddons(), 2) << testHost().lastMessage();
    EXPECT_TRUE(testHost().messages.empty()) << testHost().lastMessage();
    ASSERT_NE(stateOf("addontest.so"), nullptr);
    ASSERT_NE(stateOf("other.so"), nullptr);
    EXPECT_EQ(stateOf("addontest.so")->initCalls, 1);
    EXPECT_EQ(stateOf("other.so")->initCalls, 1) << "each library's dvxInit runs once";
    EXPECT_EQ(addonLibraryCount(), 2) << "both registered their group";
}

TEST_F(StartupAddonsTest, ALibraryThatDoesNotLoadLeavesTheRestToBeLoaded) {
    // The two names that fail stand before the good one, so a list given up at the first failure
    // would load nothing.
    list("nosuch, addonunresolved ,addontest");
    EXPECT_EQ(loadStartupAddons(), 1);
    // One message for each failed library, in the order of the list.
    ASSERT_EQ(testHost().messages.size(), 2u);
    EXPECT_EQ(testHost().messages[0].text, "Can't load User DLL 'nosuch.so': No such file");
    EXPECT_EQ(testHost().messages[1].text, "Can't load User DLL 'addonunresolved.so': ?");
    EXPECT_EQ(startupAddonCount(), 1);
}

TEST_F(StartupAddonsTest, TheSixteenthLibraryIsRefusedWith16) {
    std::string names;
    // Makes lib1.so to lib16.so, each able to register a group, and joins their names with commas,
    // none before the first.
    for (int i = 1; i <= 16; ++i) {
        const std::string file = "lib" + std::to_string(i) + ".so";
        fs::copy_file(userFolder_ / "addontest.so", userFolder_ / file);
        names += (i > 1 ? "," : "") + file;
    }
    list(names);
    EXPECT_EQ(loadStartupAddons(), 16) << "every library loads and stays loaded";
    // All 16 files load, but the group that the sixteenth registers from its dvxInit is turned
    // down. This is why the two counts differ by one and just one message appears.
    EXPECT_EQ(addonLibraryCount(), 15);
    ASSERT_EQ(testHost().messages.size(), 1u);
    EXPECT_EQ(testHost().messages[0].text, "User DLL count (16) exceeded");
    EXPECT_EQ(testHost().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
}

TEST_F(StartupAddonsTest, AGroupsBlocksAreBoundToTheirFunctions) {
    list("addontest");
    ASSERT_EQ(loadStartupAddons(), 1);
    // The area also holds entries without a descriptor and the group's own entry, whose function
    // name is "addontest", so the block type is picked by its function name.
    const BlockType* layout = nullptr;
    for (int i = 0; i < addonEntryCount(); ++i)
        if (addonDescriptorOf(addonArea()[i]) && std::string(addonDescriptorOf(addonArea()[i])->functionName) == "LAYOUT")
            layout = &addonArea()[i];
    ASSERT_NE(layout, nullptr);
    Node* b = createBlockOfType(layout, 10, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, kKindUserFunction);
    EXPECT_TRUE(b->flags2 & kNodeUserBlock);
    EXPECT_STREQ(b->name, "addontest.LAYOUT");
    // One input and one output, as the library's descriptor for LAYOUT asks.
    EXPECT_EQ(b->inputs.curSize, 1);
    EXPECT_EQ(b->outputs.curSize, 1);
    observe(b);
    setRange(0.0, 0.5, 0.25);
    ASSERT_EQ(go(), 0) << testHost().lastMessage();
    // 1.25 - 2.5 + 7 = 5.75, which a double holds exactly, so comparing for equality works. Zeroed
    // parameters would give 0 and show that LAYOUTPI had not run.
    EXPECT_EQ(output(b, 1), 1.25 - 2.5 + 7) << "the values LAYOUTPI set";
}

}  // namespace
}  // namespace dvx::test
