// The catalogue's storage, shared by the files of blocks/ only. Everyone
// else reads the tables through catalogue.h.
#pragma once

#include "model/catalogue/catalogue.h"

namespace dvx {

extern BlockType gMainCatalogue[kMainCatalogueSize];
extern BlockType gVectorCatalogue[kVectorCatalogueSize];
extern BlockType gCompoundType;

// The main- or vector-table type with this name (group titles skipped),
// whether or not the vector menu is present; null when there is none.
BlockType* builtInTypeNamed(const char* name);

}  // namespace dvx
