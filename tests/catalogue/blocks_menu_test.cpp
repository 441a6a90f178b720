// The Blocks menu model: group order, command numbers, the vector menu and
// the add-on groups registered into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core_startup.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/blocks_menu.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

// Runs each test against a freshly built menu. The menu, catalogue and add-on functions work on
// state shared by the whole process, so the reset before and after keeps groups, command numbers
// and libraries added by one test out of the next.
class BlocksMenu : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        buildBlocksMenu();
        // Cleared last, so that beeps and messages raised while the menu is built do not count in
        // the checks below.
        test::testHost().clear();
    }
    void TearDown() override {
        resetCoreForTests();
    }

    static std::vector<std::string> texts(const MenuModel& menu) {
        std::vector<std::string> out;
        for (const MenuItem& item : menu.items) out.push_back(item.text);
        return out;
    }
};

// The fourteen group titles are sorted although the table holds "DDE" last, at position 112. The
// two single blocks stay unsorted behind them, which makes 14 + 2 items. The next free command is
// 820 because table positions 0 to 119 take 700 to 819.
TEST_F(BlocksMenu, TopLevelShowsSortedGroupsThenTheTwoItems) {
    const std::vector<std::string> expected = {
        "Annotation",      "Arithmetic",      "Boolean",    "DDE",
        "Integration",     "Linear System",   "Nonlinear",  "Optimization",
        "Random Generator", "Real Time",      "Signal Consumer", "Signal Producer",
        "Time Delay",      "Transcendental",  "userFunction", "neuralNet",
    };
    EXPECT_EQ(blocksMenu().title, "&Blocks");
    EXPECT_EQ(texts(blocksMenu()), expected);
    EXPECT_EQ(blocksSubMenuCount(), 14);
    EXPECT_EQ(nextBlockCommand(), 820);
}

TEST_F(BlocksMenu, EveryItemCarriesSevenHundredPlusItsPosition) {
    int items = 0;
    // An ASSERT inside the lambda leaves only the lambda: a null type ends the check of that menu,
    // and the other menus are still checked.
    auto check = [&](const MenuModel& menu) {
        for (const MenuItem& item : menu.items) {
            const BlockType* type = typeForCommand(item.command);
            ASSERT_NE(type, nullptr) << item.text;
            EXPECT_EQ(item.command, 700 + mainCataloguePosition(type)) << item.text;
            EXPECT_EQ(item.text, menuTextForType(*type));
            // A subMenu of zero or more is an index for blocksSubMenu and belongs to a group
            // title; a negative one belongs to an item that makes a block.
            if (item.subMenu >= 0) {
                EXPECT_TRUE(isGroupTitle(type)) << item.text;
                EXPECT_EQ(blocksSubMenu(item.subMenu).title, item.text);
            } else {
                EXPECT_TRUE(isCreatableType(type)) << item.text;
                ++items;
            }
        }
    };
    check(blocksMenu());
    for (int i = 0; i < blocksSubMenuCount(); ++i) check(blocksSubMenu(i));
    EXPECT_EQ(items, 89);
}

// Only the top level is sorted; inside a group the table order stays. Commands follow from
// positions: the Boolean title is at 21, so its first entry, ">", gets 700 + 22 = 722.
TEST_F(BlocksMenu, GroupsListTheirEntriesInTableOrder) {
    const MenuModel* boolean = findBlocksSubMenu("Boolean");
    ASSERT_NE(boolean, nullptr);
    EXPECT_EQ(texts(*boolean), (std::vector<std::string>{">", "<", ">=", "<=", "==", "!=", "not",
                                                         "and", "or", "xor"}));
    EXPECT_EQ(boolean->items.front().command, 722);
    const MenuModel* dde = findBlocksSubMenu("DDE");
    ASSERT_NE(dde, nullptr);
    EXPECT_EQ(texts(*dde), (std::vector<std::string>{"DDEreceive", "DDEsend", "DDE"}));
    EXPECT_EQ(blocksMenu().items[3].command, 812);   // the DDE title
    EXPECT_EQ(blocksMenu().items[14].command, 817);  // userFunction
}

// Menu text and type name can differ: the item reads "uniform" but leads to the type "noise". The
// type is reached through the command number, so the lookup does not depend on the text shown.
TEST_F(BlocksMenu, NoiseIsShownAsUniform) {
    const MenuModel* random = findBlocksSubMenu("Random Generator");
    ASSERT_NE(random, nullptr);
    ASSERT_EQ(texts(*random), (std::vector<std::string>{"gaussian", "uniform"}));
    const BlockType* chosen = typeForCommand(random->items[1].command);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->name, "noise");
}

// typeForCommand also returns titles and control entries, so a caller has to ask isCreatableType
// before making a block. Numbers below 700 or not yet handed out give null.
TEST_F(BlocksMenu, CommandsOfTitlesAndControlEntriesNeverMakeBlocks) {
    EXPECT_FALSE(isCreatableType(typeForCommand(779)));   // "Signal Producer"
    EXPECT_FALSE(isCreatableType(typeForCommand(794)));   // control entry
    EXPECT_TRUE(isCreatableType(typeForCommand(781)));
    EXPECT_STREQ(typeForCommand(781)->name, "const");
    EXPECT_EQ(typeForCommand(699), nullptr);
    EXPECT_EQ(typeForCommand(820), nullptr);   // nothing appended yet
    EXPECT_EQ(typeForCommand(1000), nullptr);
}

TEST_F(BlocksMenu, VectorMenuOnceThenOnlyABeep) {
    ASSERT_TRUE(addVectorBlocksMenu());
    EXPECT_EQ(vectorBlocksMenu().title, "&Vector Blocks");
    ASSERT_EQ(texts(vectorBlocksMenu()), (std::vector<std::string>{"vConst", "vIntegrate",
              "crossProduct", "dotProduct", "Transpose", "Invert"}));
    // Vector items take the next free numbers, and the type returned is the vector table's own
    // entry, not a copy.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(vectorBlocksMenu().items[i].command, 820 + i);
        EXPECT_EQ(typeForCommand(820 + i), &vectorCatalogue()[i]);
    }
    // The refused second call may leave no trace but its beep: the same six items and the same
    // revision. A count of one also shows that the first call was silent.
    int revision = blocksMenuRevision();
    EXPECT_FALSE(addVectorBlocksMenu());
    EXPECT_EQ(test::testHost().beeps, 1);
    EXPECT_EQ(vectorBlocksMenu().items.size(), 6u);
    EXPECT_EQ(blocksMenuRevision(), revision);
}

// An add-on library as its initialisation would describe it.
const AddonBlockDescriptor kMinMaxLib[] = {
    {"MinMax", "minmaxlib", 0, 0, {}},
    {"minMax", "MINMAX", 4, 5, {}},
    {"range", "RANGE", 2, 1, {}},
    {nullptr, nullptr, 0, 0, {}},
};

TEST_F(BlocksMenu, AddonGroupIsInsertedSortedWithNumbersAfterTheTable) {
    // The first descriptor names the group and the library and the null one ends the list, so the
    // result counts just the two blocks.
    ASSERT_EQ(registerAddonBlocks(kMinMaxLib), 2);
    EXPECT_EQ(addonLibraryCount(), 1);
    EXPECT_STREQ(addonLibraryName(1), "minmaxlib");
    std::vector<std::string> top = texts(blocksMenu());
    ASSERT_EQ(top.size(), 17u);
    EXPECT_EQ(top[6], "MinMax");                  // between "Linear System" and "Nonlinear"
    // The title is placed by its text but numbered by arrival. It uses up 820 itself, so its
    // blocks start at 821.
    EXPECT_EQ(blocksMenu().items[6].command, 820);
    const MenuModel& group = blocksSubMenu(blocksMenu().items[6].subMenu);
    ASSERT_EQ(texts(group), (std::vector<std::string>{"minMax", "range"}));
    EXPECT_EQ(group.items[0].command, 821);
    EXPECT_EQ(group.items[1].command, 822);

    const BlockType* entry = typeForCommand(821);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(isAddonEntry(entry));
    EXPECT_EQ(entry->kind, 66);
    EXPECT_STREQ(entry->name, "userFunction");
    EXPECT_EQ(entry->inputCount, 4);
    EXPECT_EQ(entry->outputCount, 5);
    EXPECT_EQ(entry->addonIndex, 1);
    EXPECT_EQ(entry->evaluate, nullptr);
    // The entry leads back to the caller's own descriptor, so the descriptor array has to stay
    // alive as long as the entry is used.
    EXPECT_EQ(addonDescriptorOf(*entry), &kMinMaxLib[1]);
    EXPECT_EQ(addonBlockText(*entry), "minmaxlib.MINMAX");
    // blockKindForType turns the entry's own kind 66 into 65, the kind of the main table's
    // userFunction.
    EXPECT_EQ(blockKindForType(*entry), 65);
    EXPECT_TRUE(typeMakesAddonBlock(*entry));

    const BlockType* title = typeForCommand(820);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(isGroupTitle(title));
    EXPECT_STREQ(title->name, "MinMax");
    EXPECT_EQ(addonBlockText(*title), "");
    // Both entries are named "userFunction". findBlockType gives the one in the main table; the
    // add-on entry is reached through findAddonBlockType.
    EXPECT_EQ(findAddonBlockType("userFunction"), entry);
    EXPECT_EQ(findBlockType("userFunction"), &mainCatalogue()[117]);
}

// The add-on title and its two blocks used 820 to 822, so the vector items begin at 823. A vector
// command therefore depends on what was registered earlier.
TEST_F(BlocksMenu, VectorMenuAfterAddonsKeepsItsOwnNumbers) {
    ASSERT_EQ(registerAddonBlocks(kMinMaxLib), 2);
    ASSERT_TRUE(addVectorBlocksMenu());
    EXPECT_EQ(vectorBlocksMenu().items[0].command, 823);
    EXPECT_EQ(typeForCommand(823), &vectorCatalogue()[0]);
    EXPECT_TRUE(isAddonEntry(typeForCommand(822)));
}

// Each library takes three area entries, title included, and one group: 15 * 3 = 45 entries and 14
// + 15 = 29 groups. The refused call returns -1, unlike the 0 of a library that gets a slot but no
// room for blocks.
TEST_F(BlocksMenu, SixteenthLibraryIsRefused) {
    for (int i = 0; i < 15; ++i) ASSERT_EQ(registerAddonBlocks(kMinMaxLib), 2) << i;
    EXPECT_EQ(addonLibraryCount(), 15);
    EXPECT_FALSE(test::testHost().sawMessage("exceeded"));
    EXPECT_EQ(registerAddonBlocks(kMinMaxLib), -1);
    EXPECT_EQ(test::testHost().lastMessage(), "User DLL count (16) exceeded");
    EXPECT_EQ(addonLibraryCount(), 15);
    EXPECT_EQ(addonEntryCount(), 45);
    EXPECT_EQ(blocksSubMenuCount(), 29);
}

TEST_F(BlocksMenu, AreaFullStopsTakingEntries) {
    std::vector<AddonBlockDescriptor> big;
    big.push_back({"Big", "biglib", 0, 0, {}});
    // The area has 64 entries, so the title leaves room for 63 of these 70 blocks. The array is
    // handed over only once it is filled, as push_back can move its elements.
    for (int i = 0; i < 70; ++i) big.push_back({"b", "B", 1, 1, {}});
    big.push_back({nullptr, nullptr, 0, 0, {}});
    EXPECT_EQ(registerAddonBlocks(big.data()), 63);
    EXPECT_EQ(addonEntryCount(), kAddonAreaSize);
    EXPECT_EQ(test::testHost().lastMessage(), "User block count exceeded");
    EXPECT_EQ(findBlocksSubMenu("Big")->items.size(), 63u);

    // A further library finds no room; it keeps its slot but adds no group.
    test::testHost().clear();
    EXPECT_EQ(registerAddonBlocks(kMinMaxLib), 0);
    EXPECT_EQ(test::testHost().lastMessage(), "User block count exceeded");
    EXPECT_EQ(findBlocksSubMenu("MinMax"), nullptr);
}

TEST_F(BlocksMenu, NameStorageOfOneLibraryIsLimited) {
    // 1 + 9 * 80 characters of menu texts overflow the 712 kept per library.
    std::string longText(79, 'x');
    std::vector<AddonBlockDescriptor> lib;
    lib.push_back({"L", "longlib", 0, 0, {}});
    // Each text takes 80 characters with its terminator. Eight need 640 and fit beside the title;
    // the ninth would pass 712, so the first eight are kept and it is dropped.
    for (int i = 0; i < 9; ++i) lib.push_back({longText.c_str(), "F", 1, 1, {}});
    lib.push_back({nullptr, nullptr, 0, 0, {}});
    EXPECT_EQ(registerAddonBlocks(lib.data()), 8);
    EXPECT_TRUE(test::testHost().sawMessage("User block count exceeded"));
    EXPECT_EQ(findBlocksSubMenu("L")->items[7].text, longText);
}

TEST_F(BlocksMenu, ThirtySecondSubMenuFailsTheAssertion) {
    BlockType title{};
    // Starts at the table's 14 groups and stops at 31, so 17 groups are added and the next call is
    // the one that has to trip the assertion.
    for (int i = blocksSubMenuCount(); i < MAX_POPUPS - 1; ++i) addBlocksGroup("G", &title);
    EXPECT_EQ(blocksSubMenuCount(), 31);
    EXPECT_FALSE(test::testHost().sawMessage("Assert fail"));
    addBlocksGroup("G", &title);   // Ignore (the safe default) goes on
    EXPECT_TRUE(test::testHost().sawMessage("Assert fail(popupCount < MAX_POPUPS)"));
}

}  // namespace
}  // namespace dvx
