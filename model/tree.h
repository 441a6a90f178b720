// The block tree: compounds own member lists, the canvas shows one level
// (the current compound) at a time, and the compounds opened from the top
// level down are kept on the open-compound stack together with the scroll
// state of each level.
#pragma once

#include <cstdint>
#include <string>

#include "dravex.h"
#include "dravex_tree.h"
#include "model/tree_view.h"

namespace dvx {

struct Node;

struct TreeState {
    // Compounds opened from the top level down; empty at the top level.
    List openStack{};
    // Scroll state of the top level while a compound is open.
    std::int32_t topLevelScroll[kScrollStateSize] = {};
    // The view's current scroll state. The canvas keeps it up to date;
    // opening and leaving levels save and load it.
    std::int32_t viewScroll[kScrollStateSize] = {};
};

TreeState& treeState();
// Forgets the stack (exploded marks are cleared) and the scroll states;
// the top level becomes the current level again.
void resetTreeForTests();

using NodeTreeFn = int (*)(Node* block, void* arg);

// Post-order walk of a subtree: for a compound, first every member
// (recursively, with the current member list set to none meanwhile), then
// fn(block, arg). Returns fn's result for `block`. A member that fn removes
// from its list is not skipped over.
int operateNodeTree(Node* block, NodeTreeFn fn, void* arg);

// Opens compound `c` for editing (command 216). Beeps when `c` is not a
// closed compound with a member list. True when it was opened.
bool openCompound(Node* c);

// Leaves the current compound for the level above (command 217). Nothing
// at the top level. True when a level was left.
bool goUp();

// Leaves every opened compound (back to the top level).
void closeAllCompounds();

// Number of opened compounds (0 at the top level) and the innermost one.
int openDepth();
Node* innermostOpenCompound();

// "::name" of the outermost open compound plus ".name" for each deeper
// level; "" at the top level. The shell's window title ends with it.
std::string openCompoundPath();

// True when `block` is `ancestor` or lies inside it.
bool isInSubtree(const Node* block, const Node* ancestor);

}  // namespace dvx
