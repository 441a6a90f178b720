// Evaluating lists of blocks: _ITERATENODELIST and evaluate all.
//
// The compiled lists (executionList, outputRunList) are walked as flat
// tables: per block one store of the current block, the control test and
// one indirect call. Any other list takes the general path, which resolves
// each block's control connector as it goes.
#pragma once

#include "dravex.h"

namespace dvx {

// Evaluates the blocks of `list` in order; returns their number.
int iterateNodeList(List* list);

// iterateNodeList(executionList), then the unit-delay store step once a
// unit delay has latched during the run.
void evaluateAll();

// The output blocks (outputRunList).
void evaluateOutputBlocks();

}  // namespace dvx
