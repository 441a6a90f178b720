// The vector types of the debug "Vector Blocks" menu: their values are
// moved by signal resolution, so they evaluate nothing and show their
// caption.
#include "blocks/block_routines.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"

namespace dvx {
namespace {

constexpr BlockBehavior kVectorBlock{
    .evaluate = evaluateNothing, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};

}  // namespace

void registerVectorBlocks() {
    for (const char* name : {"vConst", "vIntegrate", "crossProduct", "dotProduct", "Transpose", "Invert"})
        registerBlockBehavior(name, kVectorBlock);
}

}  // namespace dvx
