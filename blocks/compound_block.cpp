// The compound block's record: its extension record (members, scroll
// state) is built into the model (model/extensions.h); the record gives its
// face (its picture or its caption, free in size while exploded) and its
// dialog (a rename).
#include "blocks/block_routines.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"

namespace dvx {
namespace {

constexpr BlockBehavior kCompound{
    .evaluate = nullptr,
    .face = {FaceSize::compound, kLabelPainter},
    .dialog = BlockDialog::rename,
    .gestures = kRightClickOpensCompound,
    .file = {"compound"},
};

}  // namespace

void registerCompoundBlock() { registerBlockBehavior(compoundBlockType().name, kCompound); }

}  // namespace dvx
