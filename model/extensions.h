// Per-kind extension records and the hooks through which the block kinds
// that own one plug into block creation, destruction, copying and captions.
//
// The model does not know the layout of a plot's, a data file block's or a
// DDE block's record: each such module registers its hooks at start-up
// (before the first block of that kind is created), in its types' behaviour
// records. A type without hooks gets no extension
// record (`ext` stays null). Compound blocks are built in: their record
// (CompoundExt) is made and released here.
#pragma once

#include <cstdint>
#include <string>

#include "dravex.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {

struct Node;

// The extension-record slots of the behaviour records (model/catalogue/
// block_behavior.h). Every type fills its own in its record; no module
// installs them kind by kind any more.
using KindHooks = ExtensionHooks;

// Installs the hooks of `kind` (0..255) in the record of every type of that
// kind; a second call replaces them (tests that count one kind's calls).
void setKindHooks(int kind, const KindHooks& hooks);
// The hooks of `kind` (its first type's), or null when it has none.
const KindHooks* kindHooks(int kind);
// Removes every installed hook, kind-wide or a type's own (tests).
void clearKindHooks();

// Data another module keeps beside blocks of any type (the file data the
// diagram reader keeps, files/unknown_records.h): dropped when a block is
// destroyed, before its type's release, and copied when a block is cloned,
// after its type's copy. A second call replaces the hooks.
struct BlockSideDataHooks {
    void (*release)(Node* block) = nullptr;
    void (*copy)(Node* copy, const Node* original) = nullptr;
};
void setBlockSideDataHooks(const BlockSideDataHooks& hooks);
const BlockSideDataHooks& blockSideDataHooks();

// Extension record of a compound block (kind 12).
struct CompoundExt {
    List* members;              // the member list, allocated at creation
    std::int32_t scroll[6];     // saved scroll state: horizontal position and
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
