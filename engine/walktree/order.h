// The execution order: turns the diagram into the lists of
// engine/execution_lists.h before every run, step, continuation,
// evaluation or code generation.
//
// order(run):
//  1. Classification walk upstream from every output block: each block
//     reached goes into its per-kind list; blocks of kinds without a list
//     are appended provisionally (which checks their evaluation routine).
//  2. Marks cleared; inSignals rebuilt for every block.
//  3. Sort from the roots - unknowns, unit delays (passes 0 and 1), state
//     blocks (their ID := position), linear blocks, time delays - then from
//     the output blocks with a connected input, depth first, post order:
//     each block is appended after the blocks it reads. State and delay
//     blocks are marked visited beforehand, so walks stop there: their
//     outputs are known at the start of a step. Coming back to a block
//     that still waits for its inputs is a loop; unless the block is of a
//     loop-breaking kind it becomes an unknown (after asking).
//  4. New unknowns: a second pass with them as roots.
//  5. The constraint question, the trace of the list, and the stable sort
//     of constraints and unknowns by ID.
//  6. executionList and outputRunList compiled into step tables.
#pragma once

#include "model/node.h"

namespace dvx {

// Builds every list. With `run` set the simulation becomes active and
// "$timeStep" := stepSize. A block without evaluation routine gives
// "Missing function for block %s" and unwinds to the recovery point.
void order(bool run);

// Comparison of the ID sort: a block without parameters sorts after one
// with; two with parameters compare by the truncated difference of their
// first (working) parameter.
int compareById(const Node* a, const Node* b);

// Stable exchange sort with compareById (adjacent pairs swapped only when
// the comparison is positive).
void sortById(List& list);

}  // namespace dvx
