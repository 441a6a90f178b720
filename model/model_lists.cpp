/*
 * Searches and shrinks pointer lists in place, keeping the order of the remaining entries and
 * never freeing what they point to.
 */
#include "model/model_lists.h"

#include <cstring>

namespace dvx {

int findFromBack(const List* list, const void* member) {
    if (!list || !list->items) return -1;
    for (int i = list->curSize - 1; i >= 0; --i)
        if (list->items[i] == member) return i;
    return -1;
}

void removeListAt(List* list, int index) {
    // With curSize 5 and index 1, three pointers move down, slot 4 is zeroed and curSize becomes
    // 4.
    const int tail = list->curSize - index - 1;
    if (tail > 0)
        std::memmove(&list->items[index], &list->items[index + 1],
                     static_cast<std::size_t>(tail) * sizeof(void*));
    list->items[list->curSize - 1] = nullptr;
    --list->curSize;
}

int removeFromBack(List* list, const void* member) {
    const int index = findFromBack(list, member);
    if (index >= 0) removeListAt(list, index);
    return index;
}

}  // namespace dvx
