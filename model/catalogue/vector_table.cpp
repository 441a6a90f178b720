// The vector block table (offered only in the debug "Vector Blocks" menu)
// and the compound block's entry (never offered in a menu).
//
// Vector blocks have no parameters and no description; their evaluation
// does nothing because they get vector connectors only and the vector
// values are moved by signal resolution.
#include "model/catalogue/catalogue_tables.h"

namespace dvx {

constinit BlockType gVectorCatalogue[kVectorCatalogueSize] = {
    {"vConst", 0, 1, 0, nullptr, evaluateNothing, kKindVConst, nullptr, 0},
    {"vIntegrate", 2, 1, 0, nullptr, evaluateNothing, kKindVIntegrate, nullptr, 0},
    {"crossProduct", 2, 1, 0, nullptr, evaluateNothing, kKindCrossProduct, nullptr, 0},
    {"dotProduct", 2, 1, 0, nullptr, evaluateNothing, kKindDotProduct, nullptr, 0},
    {"Transpose", 1, 1, 0, nullptr, evaluateNothing, kKindTranspose, nullptr, 0},
    {"Invert", 1, 1, 0, nullptr, evaluateNothing, kKindInvert, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, nullptr, kKindEndOfTable, nullptr, 0},
};

constinit BlockType gCompoundType = {
    "Compound", 0, 0, 0, nullptr, nullptr, kKindCompound, nullptr, 0};

}  // namespace dvx
