// Lists of pointers (List) and of doubles (DList), on top of the pool.
//
// A List keeps its members in insertion order in a pool block; slots at and
// beyond curSize are always null. Capacity grows 2, 4, ... 1024, then by
// 1024 at a time, up to kListMaxMembers (the largest array of pointers one
// pool block holds); a member beyond that is refused with an assertion.
// Growing by a constant step stays linear overall: a list past a chunk is a
// dedicated chunk of the pool, which grows in place. A DList grows by 128 doubles at a time.
#include "model/util/list.h"

#include <algorithm>
#include <cstring>

#include "model/util/messages.h"
#include "model/util/pool.h"

namespace dvx {

namespace {

constexpr int kListFirstCapacity = 2;
constexpr int kListDoublingLimit = 1024;
constexpr int kListStep = 1024;
constexpr std::int32_t kDListGrowth = 128;
constexpr std::int32_t kDListDefaultCount = 128000;
constexpr int kMaxListNames = 8;

struct ListName {
    const List* list = nullptr;
    char name[32] = {};
};

struct ListState {
    List candidates{};
    ListName names[kMaxListNames];
};

ListState& listState() {
    static ListState s;
    return s;
}

const char* nameOf(const List* list) {
    for (const ListName& entry : listState().names)
        if (list && entry.list == list) return entry.name;
    return "?";
}

int nextCapacity(int maxSize) {
    int grown = maxSize <= kListDoublingLimit ? maxSize * 2 : maxSize + kListStep;
    return std::min(grown, kListMaxMembers);
}

// Reallocates the members of `list` to `count` slots of `slotBytes` each.
void resizeList(List* list, int count, std::uint32_t slotBytes) {
    list->items = static_cast<void**>(
        GREALLOC(list->items, static_cast<std::uint32_t>(count) * slotBytes));
    list->maxSize = count;
}

// Reallocates the array of `dlist` to exactly `count` doubles.
void resizeDList(DList* dlist, std::int64_t count) {
    std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(double);
    if (count > INT32_MAX || bytes > UINT32_MAX - kPoolHeaderSize)
        poolOutOfMemory(bytes + kPoolHeaderSize);
    dlist->items = static_cast<double*>(GREALLOC(dlist->items, static_cast<std::uint32_t>(bytes)));
    dlist->maxSize = static_cast<std::int32_t>(count);
}

std::int32_t dlistCapacity(const DList* dlist) { return dlist->items ? dlist->maxSize : 0; }

}  // namespace

void* listElement(const List* list, int i) {
    if (list && i >= 0 && i < list->curSize) return list->items[i];
    _DEBMSG("requested element %d from list %s w/len %d", i, nameOf(list),
            list ? list->curSize : 0);
    return nullptr;
}

void setListName(const List* list, const char* name) {
    ListState& s = listState();
    for (ListName& entry : s.names)
        if (entry.list == list || (name && entry.list && std::strcmp(entry.name, name) == 0))
            entry = ListName{};
    if (!list || !name) return;
    for (ListName& entry : s.names) {
        if (entry.list) continue;
        entry.list = list;
        std::strncpy(entry.name, name, sizeof entry.name - 1);
        return;
    }
    DVX_ASSERT(!"list name table full");
}

void* listLastMember(const List* list) {
    return list && list->curSize > 0 ? list->items[list->curSize - 1] : nullptr;
}

void iterateList(List* list, void (*fn)(void* member)) {
    DVX_ASSERT_TEXT(list && fn, "list && func");
    if (!list || !fn) return;
    int count = list->curSize;
    // Members are read afresh each time: fn may grow (reallocate) the list.
    for (int i = 0; i < count && list->items && i < list->maxSize; ++i) fn(list->items[i]);
}

void iterateGlobalRange(List* globalNodes, int first, int last, void (*fn)(void* member)) {
    DVX_ASSERT_TEXT(fn, "func");
    if (!globalNodes || !fn) return;
    DVX_ASSERT_TEXT(last <= globalNodes->curSize, "nLast <= list->curSize");
    last = std::min(last, static_cast<int>(globalNodes->curSize));
    // Ids first+1 .. last sit at positions first .. last-1.
    for (int i = std::max(first, 0); i < last && globalNodes->items && i < globalNodes->maxSize; ++i)
        fn(globalNodes->items[i]);
}

void clearOrCreateList(List** list) {
    if (!list) return;
    if (!*list) {
        *list = static_cast<List*>(GALLOC(sizeof(List)));
        return;
    }
    // Keep the rule that slots at and beyond curSize are null.
    if ((*list)->items && (*list)->curSize > 0)
        std::memset((*list)->items, 0, sizeof(void*) * static_cast<std::size_t>((*list)->curSize));
    (*list)->curSize = 0;
}

void freeListItems(List* list) {
    if (!list) return;
    if (list->items) GFREE(list->items);
    *list = List{};
}

void appendList(List* to, const List* from) {
    if (!to || !from) return;
    int count = from->curSize;  // appending a list to itself doubles it once
    for (int i = 0; i < count; ++i) {
        bool full = to->curSize >= kListMaxMembers;
        _ADDLISTMEMBER(to, from->items[i]);  // refused with an assertion when full
        if (full) return;
    }
}

bool replaceListMember(List* list, void* oldMember, void* newMember) {
    if (!list) return false;
    for (int i = 0; i < list->curSize; ++i) {
        if (list->items[i] != oldMember) continue;
        list->items[i] = newMember;
        return true;
    }
    return false;
}

bool listsEqual(const List* a, const List* b) {
    if (!a || !b || a->curSize != b->curSize) return false;
    for (int i = 0; i < a->curSize; ++i)
        if (a->items[i] != b->items[i]) return false;
    return true;
}

void appendDList(DList* dlist, double value) {
    if (!dlist) return;
    if (dlist->curSize >= dlistCapacity(dlist))
        resizeDList(dlist, std::int64_t{dlist->curSize} + kDListGrowth);
    dlist->items[dlist->curSize++] = value;
}

void freeDListItems(DList* dlist) {
    if (!dlist) return;
    if (dlist->items) GFREE(dlist->items);
    *dlist = DList{};
}

List& candidateGroup() { return listState().candidates; }

void resetListState() {
    ListState& s = listState();
    freeListItems(&s.candidates);
    for (ListName& entry : s.names) entry = ListName{};
}

}  // namespace dvx

extern "C" void* _ADDLISTMEMBER(List* list, void* member) {
    DVX_ASSERT(list);
    if (!list) return nullptr;
    if (!list->items) {
        dvx::resizeList(list, dvx::kListFirstCapacity, sizeof(void*));
    } else if (list->curSize >= list->maxSize) {
        bool roomLeft = list->maxSize < dvx::kListMaxMembers;
        DVX_ASSERT_TEXT(roomLeft, "list->curSize < kListMaxMembers");
        if (!roomLeft) return nullptr;
        dvx::resizeList(list, dvx::nextCapacity(list->maxSize), sizeof(void*));
    }
    list->items[list->curSize++] = member;
    return member;
}

extern "C" int _REMOVEFROMLIST(List* list, void* member) {
    if (!list) return -1;
    for (int i = 0; i < list->curSize; ++i) {
        if (list->items[i] != member) continue;
        int last = list->curSize - 1;
        std::memmove(list->items + i, list->items + i + 1,
                     sizeof(void*) * static_cast<std::size_t>(last - i));
        list->items[last] = nullptr;
        --list->curSize;
        return i;
    }
    return -1;
}

extern "C" void* _REMOVELASTMEMBER(List* list) {
    if (!list || list->curSize <= 0) return nullptr;
    --list->curSize;
    void* member = list->items[list->curSize];
    list->items[list->curSize] = nullptr;
    return member;
}

extern "C" int _PREALLOCLIST(List* list, int memberSize, int n) {
    if (!list) return 0;
    DVX_ASSERT(n <= dvx::kListMaxMembers);
    n = std::min(n, dvx::kListMaxMembers);
    int capacity = list->items ? list->maxSize : 0;
    if (capacity < n) {
        // Every slot holds a pointer, whatever member size the caller names.
        auto slotBytes = static_cast<std::uint32_t>(std::max<int>(memberSize, sizeof(void*)));
        dvx::resizeList(list, n, slotBytes);
    }
    return list->maxSize;
}

extern "C" std::int32_t _PREALLOCDLIST(DList* dlist, const void* source) {
    if (!dlist) return 0;
    // The count is the second 32-bit field of the record (curSize of a DList).
    std::int32_t count = 0;
    if (source) std::memcpy(&count, static_cast<const char*>(source) + sizeof(std::int32_t), sizeof count);
    if (count <= 0) count = dvx::kDListDefaultCount;
    if (dvx::dlistCapacity(dlist) < count) dvx::resizeDList(dlist, count);
    return dlist->maxSize;
}

extern "C" void _ITERATELIST2(List* list, DvxIterFn2 fn, void* a, void* b) {
    if (!list) return;
    DVX_ASSERT_TEXT(fn, "func");
    if (!fn) return;
    int count = list->curSize;
    for (int i = 0; i < count && list->items && i < list->maxSize; ++i) fn(list->items[i], a, b);
}

extern "C" void _ITERATECANDIDATES(DvxIterFn2 fn, void* a) {
    _ITERATELIST2(&dvx::candidateGroup(), fn, a, nullptr);
}
