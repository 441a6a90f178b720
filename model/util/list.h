// List and DList helpers beyond the exported entry points of dravex.h.
#pragma once

#include <cstdint>

#include "dravex.h"
#include "model/util/pool.h"

namespace dvx {

// Largest member count of a List: its array of pointers is one pool block,
// whose size (header included) is a 32-bit count of bytes.
constexpr int kListMaxMembers = static_cast<int>((UINT32_MAX - kPoolHeaderSize) / sizeof(void*));

// Element i (0-based) of `list`; beyond curSize: the debug message
// "requested element %d from list %s w/len %d" and null. The list name in the
// message is "globalNodes", "group" or "?", as registered below.
void* listElement(const List* list, int i);

// Names a well-known list for the element-access message. A name belongs to
// one list at a time (naming another list "group" unnames the previous one);
// a null name forgets the list's name.
void setListName(const List* list, const char* name);

void* listLastMember(const List* list);

void iterateList(List* list, void (*fn)(void* member));

// Calls fn for blocks with ids first+1 .. last of globalNodes.
void iterateGlobalRange(List* globalNodes, int first, int last, void (*fn)(void* member));

// Sets curSize to 0 when *list exists, otherwise allocates an empty List.
void clearOrCreateList(List** list);

// Frees `items` (not the List record itself) and zeroes the record.
void freeListItems(List* list);

// Appends every member of `from` to `to`.
void appendList(List* to, const List* from);

// Replaces the first occurrence of `oldMember` by `newMember`; false if absent.
bool replaceListMember(List* list, void* oldMember, void* newMember);

// Equal when both exist, have the same curSize and the same members in order.
bool listsEqual(const List* a, const List* b);

// Appends a double, growing by 128 slots when full.
void appendDList(DList* dlist, double value);

void freeDListItems(DList* dlist);

// The selected blocks, in the order they were selected (_ITERATECANDIDATES
// iterates this list).
List& candidateGroup();

// For tests and program end: frees the items of candidateGroup and forgets
// every list name. Call it before poolReset, while the items are still valid.
void resetListState();

}  // namespace dvx
