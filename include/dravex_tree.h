/*
 * dravex_tree.h - walking the block tree, exported to add-ons.
 */
#ifndef DRAVEX_TREE_H
#define DRAVEX_TREE_H

#include "dravex_model.h"

#include "dravex_export.h"

#ifdef __cplusplus
extern "C" {
#endif
DVX_EXPORTS_BEGIN

/* Called for every block of a subtree; the walk returns the value of the
 * call for the subtree's root. */
typedef int (*DvxNodeTreeFn)(DvxNode* block, void* arg);

/* Post-order walk: when `block` is a compound, first walks each of its
 * members (recursively), then calls fn(block, arg) and returns its result.
 * While the members are walked, new blocks join no level. */
int _OPERATENODETREE(DvxNode* block, DvxNodeTreeFn fn, void* arg);

DVX_EXPORTS_END
#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_TREE_H */
