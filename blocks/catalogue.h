// The block catalogue: the main table (121 entries, control entries
// included), the vector table, the compound entry, the add-on area and the
// add-on library table; lookup by name and by menu command.
#pragma once

#include "blocks/block_type.h"

namespace dvx {

constexpr int kMainCatalogueSize = 121;
constexpr int kAddonAreaSize = 64;
constexpr int kAddonLibrarySlots = 16;
constexpr int kFirstBlockCommand = 700;

const BlockType* mainCatalogue();          // kMainCatalogueSize entries
const BlockType* vectorCatalogue();        // vectorCatalogueSize() entries
int vectorCatalogueSize();
const BlockType& compoundBlockType();

// The type with this name (main table, vector table, add-on area), or null.
// Group titles are never found.
const BlockType* findBlockType(const char* name);

// The catalogue entry placed by a Blocks menu command (700 + position, and
// the add-on and vector commands after the main table), or null.
const BlockType* typeForCommand(int command);

}  // namespace dvx
