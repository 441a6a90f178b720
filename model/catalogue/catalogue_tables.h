// The catalogue's storage, shared by the files of blocks/ only. Everyone
// else reads the tables through catalogue.h.
#pragma once

#include "model/catalogue/catalogue.h"

namespace dvx {

extern BlockType gMainCatalogue[kMainCatalogueSize];
extern BlockType gVectorCatalogue[kVectorCatalogueSize];
extern BlockType gCompoundType;

}  // namespace dvx
