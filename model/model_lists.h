// Small List operations the model needs beyond model/util/list.h: removal
// searching from the end (blocks are usually removed near the end, so bulk
// clears stay linear) and removal at a known position.
#pragma once

#include "dravex.h"

namespace dvx {

// Index of the last slot equal to `member`, or -1.
int findFromBack(const List* list, const void* member);

// Removes slot `index` (0 <= index < curSize): the tail moves down, the
// vacated last slot is zeroed.
void removeListAt(List* list, int index);

// Removes the last occurrence of `member`; returns its index or -1.
int removeFromBack(List* list, const void* member);

}  // namespace dvx
