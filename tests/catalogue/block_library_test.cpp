// The block library's list and search, checked against the catalogue table
// itself: every creatable type is offered once, in the group whose title
// precedes it in the table, and a search shows exactly the types whose
// name, menu text or description hold every word of the query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core_startup.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/block_library.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

struct Offered {
    std::string group;
    std::string typeName;
    std::string caption;
    std::string description;
    int command;
    bool operator<(const Offered& o) const { return command < o.command; }
};

// The creatable types of the main table with the group each sits in, read
// straight from the table: a group title follows an opening control entry;
// after a back-to-menu entry the types belong to the Blocks menu itself.
std::vector<Offered> offeredByTable() {
    std::vector<Offered> out;
    std::string group;
    const BlockType* table = mainCatalogue();
    for (int pos = 0; pos < kMainCatalogueSize; ++pos) {
        const BlockType& t = table[pos];
        if (!t.name) {
            if (t.kind == kKindBackToMenu) group.clear();
            continue;
        }
        if (pos > 0 && !table[pos - 1].name && table[pos - 1].kind == kKindOpenGroup) {
            group = t.name;
            continue;
        }
        out.push_back({group, t.name, menuTextForType(t), t.description ? t.description : "",
                       kFirstBlockCommand + pos});
    }
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool holds(const std::string& field, const std::string& word) {
    return lower(field).find(lower(word)) != std::string::npos;
}

std::vector<Offered> flatten(const std::vector<BlockLibraryGroup>& groups) {
    std::vector<Offered> out;
    for (const BlockLibraryGroup& g : groups)
        for (const BlockLibraryEntry& e : g.entries)
            out.push_back({g.title, e.typeName, e.caption, e.description, e.command});
    return out;
}

std::set<std::string> names(const std::vector<Offered>& list) {
    std::set<std::string> out;
    for (const Offered& o : list) out.insert(o.typeName);
    return out;
}

class BlockLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        buildBlocksMenu();
        test::testHost().clear();
    }
    void TearDown() override { resetCoreForTests(); }
};

TEST_F(BlockLibrary, OffersEveryCreatableTypeOnceInItsTableGroup) {
    std::vector<Offered> listed = flatten(blockLibrary());
    std::vector<Offered> expected = offeredByTable();
    ASSERT_EQ(listed.size(), expected.size());
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listed[i].command, expected[i].command);
        EXPECT_EQ(listed[i].typeName, expected[i].typeName);
        EXPECT_EQ(listed[i].caption, expected[i].caption);
        EXPECT_EQ(listed[i].group, expected[i].group) << expected[i].typeName;
        EXPECT_EQ(listed[i].description, expected[i].description);
        EXPECT_TRUE(isCreatableType(typeForCommand(listed[i].command))) << listed[i].typeName;
    }
}

TEST_F(BlockLibrary, GroupsFollowTheBlocksMenuOrder) {
    std::vector<std::string> menuOrder;
    for (const MenuItem& item : blocksMenu().items)
        if (item.subMenu >= 0) menuOrder.push_back(item.text);
        else if (menuOrder.empty() || !menuOrder.back().empty()) menuOrder.push_back("");
    std::vector<std::string> listed;
    for (const BlockLibraryGroup& g : blockLibrary()) listed.push_back(g.title);
    EXPECT_EQ(listed, menuOrder);
}

TEST_F(BlockLibrary, AddonGroupIsListedWithItsBlocks) {
    static const AddonBlockDescriptor lib[] = {
        {"MinMax", "minmaxlib", 0, 0, {}},
        {"minMax", "MINMAX", 4, 5, {}},
        {"range", "RANGE", 2, 1, {}},
        {nullptr, nullptr, 0, 0, {}},
    };
    ASSERT_EQ(registerAddonBlocks(lib), 2);
    const std::vector<BlockLibraryGroup> groups = blockLibrary();
    auto it = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.title == "MinMax"; });
    ASSERT_NE(it, groups.end());
    ASSERT_EQ(it->entries.size(), 2u);
    for (const BlockLibraryEntry& e : it->entries) {
        const BlockType* type = typeForCommand(e.command);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(isAddonEntry(type));
        EXPECT_EQ(e.typeName, type->name);
        EXPECT_EQ(e.description, addonBlockText(*type));
    }
    EXPECT_EQ(it->entries[1].caption, "range");
    // Found by its caption and by the function it calls.
    for (const char* query : {"RANGE", "minmaxlib.range"}) {
        const std::vector<BlockLibraryGroup> shown = filterBlockLibrary(groups, query);
        auto g = std::find_if(shown.begin(), shown.end(), [](const auto& x) { return x.title == "MinMax"; });
        ASSERT_NE(g, shown.end()) << query;
        ASSERT_EQ(g->entries.size(), 1u) << query;
        EXPECT_EQ(g->entries[0].caption, "range");
    }
}

struct SearchCase {
    const char* query;
    std::vector<const char*> mustShow;    // facts of the table, independent of the search
    std::vector<const char*> mustHide;
};

TEST_F(BlockLibrary, SearchShowsExactlyTheEntriesHoldingEveryWord) {
    const SearchCase cases[] = {
        {"", {"gain", "comment", "neuralNet"}, {}},
        {"   ", {"gain", "userFunction"}, {}},
        {"GAIN", {"gain"}, {"sin", "integrator"}},
        {"integr", {"integrator", "limitedIntegrator", "resetIntegrator"}, {"gain"}},
        {"reset integr", {"resetIntegrator"}, {"integrator", "limitedIntegrator"}},
        {"uniform", {"noise"}, {"gaussian"}},                        // the caption only
        {"hyperbolic", {"cosh", "sinh", "tanh"}, {"cos", "sin"}},    // descriptions only
        {"DDE", {"DDE", "DDEsend", "DDEreceive"}, {"plot"}},
        {"1/x", {"1/X"}, {"-X"}},
        {"no such block", {}, {"gain"}},
    };
    const std::vector<BlockLibraryGroup> all = blockLibrary();
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> queryWords;
        {
            std::string w;
            for (char ch : std::string(c.query) + ' ')
                if (ch == ' ') {
                    if (!w.empty()) queryWords.push_back(w);
                    w.clear();
                } else {
                    w += ch;
                }
        }
        std::vector<Offered> expected;
        for (const Offered& o : offeredByTable()) {
            bool all_words = true;
            for (const std::string& w : queryWords)
                all_words = all_words && (holds(o.typeName, w) || holds(o.caption, w) || holds(o.description, w));
            if (all_words) expected.push_back(o);
        }
        const std::vector<BlockLibraryGroup> shown = filterBlockLibrary(all, c.query);
        EXPECT_EQ(names(flatten(shown)), names(expected));
        for (const char* n : c.mustShow) EXPECT_TRUE(names(flatten(shown)).count(n)) << n;
        for (const char* n : c.mustHide) EXPECT_FALSE(names(flatten(shown)).count(n)) << n;
        // No group stays without an entry; the groups shown are those of
        // the matches.
        std::set<std::string> groupsExpected, groupsShown;
        for (const Offered& o : expected) groupsExpected.insert(o.group);
        for (const BlockLibraryGroup& g : shown) {
            EXPECT_FALSE(g.entries.empty()) << g.title;
            groupsShown.insert(g.title);
        }
        EXPECT_EQ(groupsShown, groupsExpected);
    }
}

TEST_F(BlockLibrary, QuickInsertRanksTheClosestNameFirst) {
    struct Case {
        const char* query;
        const char* first;
    } cases[] = {
        {"sin", "sin"},              // before "asin", "sinh", "sinusoid"
        {"Int", "int"},              // before "integrator"
        {"integ", "integrator"},     // a prefix before "limitedIntegrator"
        {"uniform", "noise"},        // the caption counts as the name
        {"delay", "timeDelay"},      // names before descriptions, then menu order
        {"sum", "summingJunction"},
    };
    const std::vector<BlockLibraryGroup> all = blockLibrary();
    for (const Case& c : cases) {
        const std::vector<BlockLibraryEntry> ranked = rankedLibraryMatches(all, c.query);
        ASSERT_FALSE(ranked.empty()) << c.query;
        EXPECT_EQ(ranked.front().typeName, c.first) << c.query;
        // The same entries as the filtered tree, only in another order.
        EXPECT_EQ(names(flatten({BlockLibraryGroup{"", ranked}})), names(flatten(filterBlockLibrary(all, c.query))));
    }
    EXPECT_TRUE(rankedLibraryMatches(all, "no such block").empty());
}

// Dragged data may come from any program: only the command of a block the
// Blocks menu places is taken.
TEST_F(BlockLibrary, DraggedTextGivesOnlyABlockCommand) {
    std::set<int> placeable;
    for (const Offered& o : offeredByTable()) placeable.insert(o.command);
    for (int command = -5; command <= 1100; ++command) {
        const int expected = placeable.count(command) ? command : 0;
        EXPECT_EQ(blockCommandFromText(std::to_string(command)), expected) << command;
    }
    const int gain = *placeable.begin();
    struct Case {
        std::string text;
        int command;
    } cases[] = {
        {" " + std::to_string(gain) + "\n", gain},
        {std::to_string(gain) + "x", 0},
        {"+" + std::to_string(gain), 0},
        {"", 0},
        {"gain", 0},
        {"99999999999999999999", 0},
        {"105", 0},   // Exit: a command, not a block
    };
    for (const Case& c : cases) EXPECT_EQ(blockCommandFromText(c.text), c.command) << c.text;
}

}  // namespace
}  // namespace dvx
