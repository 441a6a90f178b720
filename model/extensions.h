// Per-kind extension records and the hooks through which the block kinds
// that own one plug into block creation, destruction, copying and captions.
//
// The model does not know the layout of a plot's, a data file block's or a
// DDE block's record: each such module registers its hooks for its kind at
// start-up (before the first block of that kind is created). A kind without
// hooks gets no extension record (`ext` stays null). Compound blocks are
// built in: their record (CompoundExt) is made and released here.
#pragma once

#include <cstdint>
#include <string>

#include "dravex.h"

namespace dvx {

struct Node;

struct KindHooks {
    // Called at the end of creation, once kind, sigType, flags, the default
    // name, the parameters, the connectors and the signal record are set and
    // before the block is sized and registered: allocate block->ext (GALLOC)
    // and fill in the defaults. The block's catalogue entry is
    // block->blockType (a strip chart has blockType->kind 2 while
    // block->kind is already 1; an add-on block has kind 65, blockType->kind
    // 66 and `userBlock` set).
    void (*create)(Node* block) = nullptr;
    // Called during destruction: free block->ext and everything it owns,
    // and set block->ext to null. Without it a non-null ext is GFREE'd.
    void (*release)(Node* block) = nullptr;
    // Copies the record of `original` into the fresh block `copy` (which
    // already went through `create`), emptying run-time buffers.
    void (*copy)(Node* copy, const Node* original) = nullptr;
    // Optional caption text (the text drawn in the block). Return true and
    // fill `out` to override the default caption rule for this kind.
    bool (*caption)(const Node* block, std::string& out) = nullptr;
};

// Installs the hooks of `kind` (0..255); a second call replaces them.
void setKindHooks(int kind, const KindHooks& hooks);
// The hooks of `kind`, or null when none are installed.
const KindHooks* kindHooks(int kind);
// Removes every installed hook (tests).
void clearKindHooks();

// Extension record of a compound block (kind 12).
struct CompoundExt {
    List* members;              // the member list, allocated at creation
    std::int16_t scroll[6];     // saved scroll state: horizontal position and
                                // range, vertical position and range, spare
    void* layout;               // canvas layout fields, owned by the canvas
    void* picture;              // optional picture, owned by the canvas
};

// The compound's extension record, or null when `block` is not a compound
// (or has none).
CompoundExt* compoundExt(const Node* block);
// The member list of a compound, or null.
List* compoundMembers(const Node* block);
// Frees a compound's record and its member list (not the members); nothing
// for a block without one.
void releaseCompoundRecord(Node* block);

// Sizes a block to its caption and connector count; called at the end of
// creation. The user interface installs the real rule (font cell sizes);
// the default gives a caption-sized box from an 8 x 16 cell.
using BlockSizer = void (*)(Node* block);
void setBlockSizer(BlockSizer sizer);   // null restores the default
void sizeBlock(Node* block);

}  // namespace dvx
