// Opening compounds, going up, the title path and the post-order walk.
#include <vector>

#include "dravex_tree.h"
#include "model/compound.h"
#include "model/shell_state.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

// Builds a compound nested in another at the top level, then checks how the model moves between
// levels. The navigation tests open outer first and inner from within it, and goUp undoes one step
// at a time. The open level, its scroll and the selection are shared model state, so they are read
// back after a move. The inherited teardown checks the invariants at whatever level a test leaves
// open.
class TreeTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // outer contains `mid` and inner; inner contains `leaf`.
        leaf = make("gain", 10, 10);
        mid = make("gain", 10, 60);
        // Built inside out: inner must exist as a block before it can be selected into outer.
        inner = compoundOf({leaf}, "inner");
        outer = compoundOf({inner, mid}, "outer");
    }
    void setScroll(std::int16_t v) {
        for (auto& s : treeState().viewScroll) s = v;
    }
    Node *leaf = nullptr, *mid = nullptr, *inner = nullptr, *outer = nullptr;
};

TEST_F(TreeTest, NestedOpenAndGoUpReturnToTheTopLevelScroll) {
    setScroll(7);
    ASSERT_TRUE(openCompound(outer));
    EXPECT_EQ(currentCompound(), outer);
    EXPECT_EQ(currentMemberList(), compoundMembers(outer));
    EXPECT_TRUE(outer->flags & kNodeExploded);
    EXPECT_EQ(openCompoundPath(), "::outer");
    // Changes the scroll while outer is open, so the two goUp calls must bring back different
    // values: 3 for outer, then 7 for the top level.
    setScroll(3);
    ASSERT_TRUE(openCompound(inner));
    EXPECT_EQ(openCompoundPath(), "::outer.inner");
    EXPECT_EQ(openDepth(), 2);
    expectSound("two levels open");

    ASSERT_TRUE(goUp());
    EXPECT_EQ(currentCompound(), outer);
    EXPECT_FALSE(inner->flags & kNodeExploded);
    EXPECT_EQ(treeState().viewScroll[0], 3);
    ASSERT_TRUE(goUp());
    EXPECT_EQ(currentCompound(), rootCompound());
    EXPECT_EQ(currentMemberList(), compoundMembers(rootCompound()));
    EXPECT_EQ(treeState().viewScroll[0], 7);
    EXPECT_EQ(openCompoundPath(), "");
    EXPECT_FALSE(goUp()) << "nothing above the top level";
}

TEST_F(TreeTest, OpeningSomethingThatIsNotAClosedCompoundBeeps) {
    const int beeps = testHost().beeps;
    EXPECT_FALSE(openCompound(mid));
    ASSERT_TRUE(openCompound(outer));
    EXPECT_FALSE(openCompound(outer)) << "already open";
    // One beep for mid, which is no compound, and one for reopening outer; the successful opening
    // between them adds none.
    EXPECT_EQ(testHost().beeps, beeps + 2);
}

TEST_F(TreeTest, TheTitleEndsWithTheOpenPath) {
    ASSERT_TRUE(openCompound(outer));
    ASSERT_TRUE(openCompound(inner));
    updateTitle();
    const std::string title = currentTitle();
    // The path is 13 characters long: 2 + 5 + 1 + 5.
    EXPECT_EQ(title.substr(title.size() - 13), "::outer.inner");
    closeAllCompounds();
    updateTitle();
    EXPECT_EQ(currentTitle().find("::"), std::string::npos);
}

TEST_F(TreeTest, BlocksMadeInsideAnOpenCompoundJoinIt) {
    ASSERT_TRUE(openCompound(outer));
    // No parent is passed, so the new block can only get it from the open level.
    Node* added = make("gain");
    EXPECT_EQ(added->parent, outer);
    EXPECT_TRUE(inList(compoundMembers(outer), added));
}

TEST_F(TreeTest, GoingUpDropsTheInnerSelection) {
    ASSERT_TRUE(openCompound(outer));
    select({mid});
    ASSERT_TRUE(goUp());
    EXPECT_EQ(selectionSize(), 0);
    EXPECT_FALSE(mid->flags & kNodeSelected);
}

struct WalkLog {
    std::vector<Node*> visited;
    std::vector<bool> hadLevel;
};

int logVisit(DvxNode* block, void* arg) {
    auto* log = static_cast<WalkLog*>(arg);
    log->visited.push_back(reinterpret_cast<Node*>(block));
    log->hadLevel.push_back(currentMemberList() != nullptr);
    // The running count tells the calls apart: a result of 4 can only come from the fourth visit,
    // outer's.
    return static_cast<int>(log->visited.size());
}

TEST_F(TreeTest, OperateNodeTreeWalksPostOrderWithoutALevel) {
    WalkLog log;
    const int result = _OPERATENODETREE(reinterpret_cast<DvxNode*>(outer), logVisit, &log);
    const std::vector<Node*> expected{leaf, inner, mid, outer};
    EXPECT_EQ(log.visited, expected);
    EXPECT_EQ(result, 4) << "the root call's result";
    // The members are visited with no current level; it is back by the time outer itself is
    // visited.
    EXPECT_EQ(log.hadLevel, (std::vector<bool>{false, false, false, true}));
    EXPECT_NE(currentMemberList(), nullptr) << "level restored";
}

}  // namespace
}  // namespace dvx::test
