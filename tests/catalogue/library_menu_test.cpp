// The Library menu: appears with the first library block, maps commands
// back to block numbers and goes away when the diagram is cleared.
#include <gtest/gtest.h>

#include "model/catalogue/library_menu.h"

namespace dvx {
namespace {

// The menu is shared by the whole process, so it is emptied on both sides of each test.
class LibraryMenu : public ::testing::Test {
protected:
    void SetUp() override { clearLibraryMenu(); }
    void TearDown() override { clearLibraryMenu(); }
};

TEST_F(LibraryMenu, AppearsWithItsFirstItem) {
    EXPECT_FALSE(libraryMenuPresent());
    ASSERT_TRUE(addLibraryMenuItem("filter", 4));
    ASSERT_TRUE(addLibraryMenuItem("pid", 9));
    EXPECT_TRUE(libraryMenuPresent());
    EXPECT_EQ(libraryMenu().title, "&Library");
    ASSERT_EQ(libraryMenu().items.size(), 2u);
    EXPECT_EQ(libraryMenu().items[0].text, "filter");
    // A command is 1000 plus the block number, so 4 gives 1004. The way back works only for items
    // present: 1005 gives -1 although it lies in the range.
    EXPECT_EQ(libraryMenu().items[0].command, 1004);
    EXPECT_EQ(libraryMenu().items[1].command, 1009);
    EXPECT_EQ(libraryBlockIdForCommand(1009), 9);
    EXPECT_EQ(libraryBlockIdForCommand(1005), -1);
    EXPECT_EQ(libraryBlockIdForCommand(781), -1);
}

// The highest number accepted is 1000, which gets command 2000. Refused numbers add no item, so
// the size stays 1.
TEST_F(LibraryMenu, NumbersOutsideTheRangeAreRefused) {
    EXPECT_TRUE(addLibraryMenuItem("last", 1000));
    EXPECT_FALSE(addLibraryMenuItem("beyond", 1001));
    EXPECT_FALSE(addLibraryMenuItem("negative", -1));
    EXPECT_EQ(libraryMenu().items.size(), 1u);
    EXPECT_EQ(libraryBlockIdForCommand(2000), 1000);
}

TEST_F(LibraryMenu, ClearingTheDiagramRemovesIt) {
    ASSERT_TRUE(addLibraryMenuItem("filter", 4));
    // The revision has to differ after clearing, so that code comparing it can notice the change.
    int revision = libraryMenuRevision();
    clearLibraryMenu();
    EXPECT_FALSE(libraryMenuPresent());
    EXPECT_TRUE(libraryMenu().items.empty());
    EXPECT_EQ(libraryBlockIdForCommand(1004), -1);
    EXPECT_NE(libraryMenuRevision(), revision);
}

}  // namespace
}  // namespace dvx
