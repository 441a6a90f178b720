// Lists of pointers and of doubles: growth past the old 16-bit limit of
// 32,767 members and the limit a list has now,
// removal, element access and its message, preallocation, iteration, and
// the helpers that copy, replace and compare lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/util/list.h"
#include "model/util/pool.h"
#include "model/util/recovery.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

using test::testHost;

// Members are only compared, never followed, so any distinct address will do.
void* member(int i) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1) * 16); }

// The list records are members of the fixture and only their item arrays come from the pool, so
// TearDown frees the arrays. resetListState then clears what lists share across tests, such as the
// candidate group.
class ListTest : public ::testing::Test {
protected:
    void TearDown() override {
        freeListItems(&list);
        freeListItems(&other);
        freeDListItems(&values);
        resetListState();
    }
    // Appends member(first) .. member(first + count - 1).
    void fill(List* l, int count, int first = 0) {
        // Pass the present size as first to continue the sequence: fill(&list, 4, 2) after two
        // members appends member(2) to member(5).
        for (int i = first; i < first + count; ++i) _ADDLISTMEMBER(l, member(i));
    }
    // Checks the rule that slots from curSize up to maxSize hold null, which both growing and
    // removing have to keep.
    bool tailIsNull(const List& l) {
        for (int i = l.curSize; i < l.maxSize; ++i)
            if (l.items[i]) return false;
        return true;
    }

    List list{};
    List other{};
    DList values{};
};

// ---- Growth -------------------------------------------------------------------

TEST_F(ListTest, CapacityDoublesUpTo1024ThenGrowsBy1024) {
    struct Checkpoint {
        int members;
        int capacity;
    };
    // Each pair sits at a step or just past it. 1025 members give 2048 under either rule, but 2049
    // give 3072, where doubling would have given 4096.
    const Checkpoint checkpoints[] = {{1, 2},       {2, 2},       {3, 4},       {5, 8},
                                      {1024, 1024}, {1025, 2048}, {2048, 2048}, {2049, 3072},
                                      {3072, 3072}, {3073, 4096}};
    int added = 0;
    for (const Checkpoint& c : checkpoints) {
        // added carries over from one checkpoint to the next, so a single list grows through all
        // of them and no member is appended twice.
        for (; added < c.members; ++added) EXPECT_EQ(_ADDLISTMEMBER(&list, member(added)), member(added));
        EXPECT_EQ(list.curSize, c.members);
        EXPECT_EQ(list.maxSize, c.capacity) << "after " << c.members << " members";
        // The pool block may be larger than asked for, so only the lower bound is checked.
        EXPECT_GE(poolBlockSize(list.items), c.capacity * sizeof(void*));
        EXPECT_TRUE(tailIsNull(list));
    }
    for (int i = 0; i < added; ++i) ASSERT_EQ(list.items[i], member(i));
}

// Counts were 16 bits: a list stopped at 32,767 members and refused the
// next one, so no diagram could hold more blocks.
TEST_F(ListTest, GrowthGoesOnPast32767MembersBy1024AtATime) {
    fill(&list, 40000);
    EXPECT_FALSE(testHost().sawMessage("Assert fail("));
    ASSERT_EQ(list.curSize, 40000);
    // 39 steps of 1024 hold 39936 members, too few for 40000, so the capacity ends at 40 steps,
    // 40960.
    EXPECT_EQ(list.maxSize, 40 * 1024);
    EXPECT_TRUE(tailIsNull(list));
    for (int i : {0, 32766, 32767, 32768, 39999}) EXPECT_EQ(list.items[i], member(i)) << i;
    EXPECT_EQ(listElement(&list, 39999), member(39999));
    // The return value is the index the member had. Those behind it move down one, so
    // member(32768) lands in slot 32767.
    EXPECT_EQ(_REMOVEFROMLIST(&list, member(32767)), 32767);
    EXPECT_EQ(list.items[32767], member(32768));
    EXPECT_EQ(list.curSize, 39999);
}

// A list whose array of pointers would pass what one pool block holds
// refuses the next member (a list record at the limit, its array never read).
TEST_F(ListTest, AListAtItsLimitRefusesTheNextMember) {
    void* slot[1] = {};
    // Size and capacity are both at the limit while the array really has one slot. The refusal
    // must therefore come before any access to the items, or the test itself would write out of
    // bounds.
    List full{kListMaxMembers, kListMaxMembers, slot};
    EXPECT_GT(kListMaxMembers, 500000000);
    EXPECT_EQ(_ADDLISTMEMBER(&full, member(1)), nullptr);
    // The message quotes the asserted expression word for word, so rewording that check in the
    // list code means changing this text too.
    EXPECT_TRUE(testHost().sawMessage("Assert fail(list->curSize < kListMaxMembers)"));
    EXPECT_EQ(full.curSize, kListMaxMembers);
    EXPECT_EQ(full.items, slot);
}

// ---- Removal ------------------------------------------------------------------

TEST_F(ListTest, RemovingTakesOnlyTheFirstOccurrenceAndClosesTheGap) {
    void* a = member(0);
    void* b = member(1);
    void* c = member(2);
    for (void* m : {a, b, a, c}) _ADDLISTMEMBER(&list, m);

    EXPECT_EQ(_REMOVEFROMLIST(&list, a), 0);
    ASSERT_EQ(list.curSize, 3);
    EXPECT_EQ(list.items[0], b);
    EXPECT_EQ(list.items[1], a);
    EXPECT_EQ(list.items[2], c);
    // The slot freed at the end by closing the gap must be set to null, not left with a second
    // copy of c.
    EXPECT_TRUE(tailIsNull(list));

    // A member that is not in the list gives -1 and leaves size and order alone.
    EXPECT_EQ(_REMOVEFROMLIST(&list, member(7)), -1);
    EXPECT_EQ(list.curSize, 3);
    EXPECT_EQ(list.items[2], c);

    EXPECT_EQ(_REMOVEFROMLIST(&list, a), 1);
    EXPECT_EQ(_REMOVEFROMLIST(&list, a), -1);
    EXPECT_EQ(list.curSize, 2);
    EXPECT_EQ(_REMOVEFROMLIST(nullptr, a), -1);
}

TEST_F(ListTest, RemoveLastMemberEmptiesFromTheEndAndStopsAtZero) {
    // On an empty list the call returns null and the count stays at 0 instead of going negative.
    EXPECT_EQ(_REMOVELASTMEMBER(&list), nullptr);
    EXPECT_EQ(list.curSize, 0);
    fill(&list, 3);
    EXPECT_EQ(listLastMember(&list), member(2));
    EXPECT_EQ(_REMOVELASTMEMBER(&list), member(2));
    EXPECT_EQ(list.curSize, 2);
    EXPECT_EQ(list.items[2], nullptr);
    EXPECT_EQ(_REMOVELASTMEMBER(&list), member(1));
    EXPECT_EQ(_REMOVELASTMEMBER(&list), member(0));
    EXPECT_EQ(_REMOVELASTMEMBER(&list), nullptr);
    EXPECT_EQ(list.curSize, 0);
    EXPECT_EQ(listLastMember(&list), nullptr);
}

// ---- Element access -------------------------------------------------------------

TEST_F(ListTest, ElementBeyondTheEndNamesTheListAndGivesNull) {
    struct NameCase {
        const char* name;
        const char* shown;
    };
    fill(&list, 5);
    for (const NameCase& c : {NameCase{"globalNodes", "globalNodes"}, NameCase{"group", "group"},
                              NameCase{nullptr, "?"}}) {
        // The messages are cleared for each name, so the count of one below belongs to this case
        // alone.
        testHost().clear();
        setListName(&list, c.name);
        EXPECT_EQ(listElement(&list, 4), member(4));
        EXPECT_TRUE(testHost().messages.empty());
        // Five members have indexes 0 to 4, so 5 is the first one out of range.
        EXPECT_EQ(listElement(&list, 5), nullptr);
        ASSERT_EQ(testHost().messages.size(), 1u);
        EXPECT_EQ(testHost().messages[0].text,
                  std::string("requested element 5 from list ") + c.shown + " w/len 5");
        EXPECT_EQ(testHost().messages[0].style & DVX_MB_TYPEMASK, DVX_MB_ABORTRETRYIGNORE);
    }
    // The last case above left the list without a name, hence the question mark. A negative index
    // is refused the same way as one past the end.
    EXPECT_EQ(listElement(&list, -1), nullptr);
    EXPECT_EQ(testHost().lastMessage(), "requested element -1 from list ? w/len 5");
}

TEST_F(ListTest, ANameBelongsToOneListAtATime) {
    setListName(&list, "group");
    // Giving the name to the second list takes it from the first, which is reported as ? from then
    // on.
    setListName(&other, "group");  // the current level changed
    EXPECT_EQ(listElement(&list, 0), nullptr);
    EXPECT_EQ(testHost().lastMessage(), "requested element 0 from list ? w/len 0");
    EXPECT_EQ(listElement(&other, 0), nullptr);
    EXPECT_EQ(testHost().lastMessage(), "requested element 0 from list group w/len 0");
}

// ---- Preallocation --------------------------------------------------------------

TEST_F(ListTest, PreallocationOnlyEverGrowsAndKeepsTheMembers) {
    fill(&list, 2);
    // The capacity becomes exactly the count asked for, without rounding to a power of two, and is
    // also the return value.
    EXPECT_EQ(_PREALLOCLIST(&list, sizeof(void*), 5), 5);
    EXPECT_EQ(list.maxSize, 5);
    EXPECT_EQ(list.curSize, 2);
    EXPECT_EQ(list.items[1], member(1));
    EXPECT_TRUE(tailIsNull(list));
    EXPECT_EQ(_PREALLOCLIST(&list, sizeof(void*), 3), 5);
    // Two members plus four make six, one more than the five slots, so the capacity doubles from 5
    // to 10.
    fill(&list, 4, 2);
    EXPECT_EQ(list.maxSize, 10);  // grown from the preallocated 5
}

TEST_F(ListTest, PreallocationMakesRoomForPointersWhateverMemberSizeIsNamed) {
    // A member size of 4 is smaller than a 64-bit pointer. Taken at its word it would give 400
    // bytes, where 100 such pointers need 800.
    EXPECT_EQ(_PREALLOCLIST(&list, 4, 100), 100);
    EXPECT_GE(poolBlockSize(list.items), 100 * sizeof(void*));
    fill(&list, 100);
    // Still 100 after 100 appends: the preallocated room was enough and the list did not grow.
    EXPECT_EQ(list.maxSize, 100);
    EXPECT_EQ(list.items[99], member(99));

    EXPECT_EQ(_PREALLOCLIST(&other, sizeof(void*), 40000), 40000);
    EXPECT_GE(poolBlockSize(other.items), 40000 * sizeof(void*));
    EXPECT_FALSE(testHost().sawMessage("Assert fail("));
}

// ---- Iteration ----------------------------------------------------------------

struct Visits {
    std::vector<void*> members;
    std::vector<void*> seconds;
};

void recordVisit(void* m, void* a, void* b) {
    static_cast<Visits*>(a)->members.push_back(m);
    static_cast<Visits*>(a)->seconds.push_back(b);
}

// The one-argument callback receives no context, so it reports through this pointer. A test has to
// aim it at a living vector before it iterates with recordMember.
std::vector<void*>* gVisited = nullptr;
void recordMember(void* m) { gVisited->push_back(m); }

TEST_F(ListTest, IterateCallsEveryMemberInOrderWithBothArguments) {
    fill(&list, 4);
    Visits visits;
    _ITERATELIST2(&list, recordVisit, &visits, &other);
    ASSERT_EQ(visits.members.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(visits.members[i], member(i));
        EXPECT_EQ(visits.seconds[i], &other);
    }
    // A null list is passed over without a message, whereas a null function further down raises
    // the assertion.
    _ITERATELIST2(nullptr, recordVisit, &visits, nullptr);
    EXPECT_EQ(visits.members.size(), 4u);
    EXPECT_TRUE(testHost().messages.empty());
    _ITERATELIST2(&list, nullptr, nullptr, nullptr);
    EXPECT_TRUE(testHost().sawMessage("Assert fail(func)"));
}

TEST_F(ListTest, IterateReadsTheCountOnceEvenWhenTheListGrowsUnderIt) {
    fill(&list, 2);  // full: the first append inside reallocates the items
    int calls = 0;
    struct Context {
        List* list;
        int* calls;
    } context{&list, &calls};
    // Each visit appends a member, so a loop that read the count again would never end. The first
    // append also moves the array, so the items pointer must be fetched anew for the second visit.
    // Two visits turn m0, m1 into m0, m1, m0, m1.
    _ITERATELIST2(
        &list,
        [](void* m, void* a, void*) {
            auto* c = static_cast<Context*>(a);
            ++*c->calls;
            _ADDLISTMEMBER(c->list, m);
        },
        &context, nullptr);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(list.curSize, 4);
    EXPECT_EQ(list.items[2], member(0));
    EXPECT_EQ(list.items[3], member(1));
}

TEST_F(ListTest, IterateWithOneArgumentChecksListAndFunction) {
    std::vector<void*> visited;
    gVisited = &visited;
    fill(&list, 3);
    iterateList(&list, recordMember);
    EXPECT_EQ(visited, (std::vector<void*>{member(0), member(1), member(2)}));
    EXPECT_TRUE(testHost().messages.empty());

    // Unlike _ITERATELIST2, this function treats a null list as an error, with the same assertion
    // as a null function.
    iterateList(nullptr, recordMember);
    EXPECT_TRUE(testHost().sawMessage("Assert fail(list && func)"));
    testHost().clear();
    iterateList(&list, nullptr);
    EXPECT_TRUE(testHost().sawMessage("Assert fail(list && func)"));
    EXPECT_EQ(visited.size(), 3u);
}

TEST_F(ListTest, RangeIterationVisitsIdsAfterFirstUpToLast) {
    std::vector<void*> visited;
    gVisited = &visited;
    fill(&list, 5);
    // Ids count from 1 and the first bound is left out: 1 to 3 visits ids 2 and 3, which are
    // items[1] and items[2].
    iterateGlobalRange(&list, 1, 3, recordMember);  // ids 2 and 3
    EXPECT_EQ(visited, (std::vector<void*>{member(1), member(2)}));
    EXPECT_TRUE(testHost().messages.empty());

    visited.clear();
    // The upper bound 7 is past the five members. That raises the assertion, yet the walk goes on
    // and stops at the end of the list, so ids 4 and 5 are visited.
    iterateGlobalRange(&list, 3, 7, recordMember);
    EXPECT_TRUE(testHost().sawMessage("Assert fail(nLast <= list->curSize)"));
    EXPECT_EQ(visited, (std::vector<void*>{member(3), member(4)}));
}

TEST_F(ListTest, CandidatesIterationWalksTheSelection) {
    _ADDLISTMEMBER(&candidateGroup(), member(5));
    _ADDLISTMEMBER(&candidateGroup(), member(6));
    Visits visits;
    _ITERATECANDIDATES(recordVisit, &visits);
    EXPECT_EQ(visits.members, (std::vector<void*>{member(5), member(6)}));
    // _ITERATECANDIDATES takes a single argument for the callback and passes null as the second.
    EXPECT_EQ(visits.seconds, (std::vector<void*>{nullptr, nullptr}));
    resetListState();
    EXPECT_EQ(candidateGroup().curSize, 0);
    EXPECT_EQ(candidateGroup().items, nullptr);
}

// ---- Clearing, copying, comparing ---------------------------------------------------

TEST_F(ListTest, ClearOrCreateEmptiesAnExistingListOrMakesANewOne) {
    List* made = nullptr;
    clearOrCreateList(&made);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(poolBlockIsAllocated(made));
    EXPECT_EQ(made->curSize, 0);
    EXPECT_EQ(made->items, nullptr);

    fill(made, 3);
    List* same = made;
    // An existing list keeps its record and its array. Three members had grown the capacity to 4,
    // and it stays 4 after clearing.
    clearOrCreateList(&made);
    EXPECT_EQ(made, same);
    EXPECT_EQ(made->curSize, 0);
    EXPECT_TRUE(tailIsNull(*made));
    EXPECT_EQ(made->maxSize, 4);

    // This list is not one of the fixture's, so the test frees it itself, the item array first and
    // then the record that points to it.
    freeListItems(made);
    EXPECT_EQ(made->items, nullptr);
    EXPECT_EQ(made->maxSize, 0);
    GFREE(made);
}

TEST_F(ListTest, AppendReplaceAndCompare) {
    fill(&list, 3);
    appendList(&other, &list);
    EXPECT_TRUE(listsEqual(&list, &other));
    // The source count must be taken before the first append, since here the source grows along
    // with the target. Three members become six, the last of them member(2).
    appendList(&list, &list);  // onto itself: once
    ASSERT_EQ(list.curSize, 6);
    EXPECT_EQ(list.items[5], member(2));

    _REMOVELASTMEMBER(&list);
    _REMOVELASTMEMBER(&list);
    _REMOVELASTMEMBER(&list);
    EXPECT_TRUE(listsEqual(&list, &other));
    EXPECT_TRUE(replaceListMember(&other, member(1), member(8)));
    // The call before already replaced member(1), so nothing matches and the list stays as it is.
    EXPECT_FALSE(replaceListMember(&other, member(1), member(9)));
    EXPECT_EQ(other.items[1], member(8));
    EXPECT_FALSE(listsEqual(&list, &other));  // same size, a different member

    EXPECT_TRUE(replaceListMember(&other, member(8), member(1)));
    _REMOVELASTMEMBER(&other);
    EXPECT_FALSE(listsEqual(&list, &other));  // different sizes
    EXPECT_FALSE(listsEqual(&list, nullptr));
    // A null list equals nothing, not even another null, while an empty list does equal itself.
    EXPECT_FALSE(listsEqual(nullptr, nullptr));
    List empty{};
    EXPECT_TRUE(listsEqual(&empty, &empty));
}

// ---- DList ----------------------------------------------------------------------

TEST_F(ListTest, DListGrowsBy128AndKeepsItsValues) {
    appendDList(&values, 0.5);
    EXPECT_EQ(values.maxSize, 128);
    EXPECT_EQ(values.curSize, 1);
    // With the value already there this makes 129, one more than the first 128 slots, so a second
    // step of 128 gives 256.
    for (int i = 1; i < 129; ++i) appendDList(&values, i + 0.5);
    EXPECT_EQ(values.maxSize, 256);
    ASSERT_EQ(values.curSize, 129);
    for (int i = 0; i < 129; ++i) ASSERT_EQ(values.items[i], i + 0.5);
    EXPECT_EQ(values.items[129], 0.0);
}

TEST_F(ListTest, DListPreallocationFollowsTheSourceCount) {
    DList source{};
    // Only the count of the source is set and its items stay null, so the preallocation may use
    // nothing but the count.
    source.curSize = 500;
    EXPECT_EQ(_PREALLOCDLIST(&values, &source), 500);
    appendDList(&values, 7.0);
    source.curSize = 300;
    EXPECT_EQ(_PREALLOCDLIST(&values, &source), 500);
    // A source count of 0 asks for the default of 128000 slots, not for none. The value already
    // stored survives the move to the larger array.
    source.curSize = 0;
    EXPECT_EQ(_PREALLOCDLIST(&values, &source), 128000);
    EXPECT_GE(poolBlockSize(values.items), 128000 * sizeof(double));
    EXPECT_EQ(values.items[0], 7.0);
    EXPECT_EQ(values.curSize, 1);
    EXPECT_EQ(values.items[127999], 0.0);
}

TEST_F(ListTest, DListBeyondTheAddressableSizeIsOutOfMemory) {
    DList source{};
    source.curSize = INT32_MAX;
    // The failed request abandons the call and comes back here as a nonzero code. 2147483647
    // doubles would need over 17 billion bytes, and the list must be left without an array.
    int code = runAtRecoveryPoint([&] { _PREALLOCDLIST(&values, &source); });
    EXPECT_NE(code, 0);
    EXPECT_EQ(testHost().lastMessage(), "Out of memory (requesting 400000008 bytes), save your work");
    EXPECT_EQ(values.items, nullptr);
}

}  // namespace
}  // namespace dvx
