// Which dialog (or action) the parameter gesture on a block opens: the one
// its type's record names (BlockBehavior::dialog), unless the block is
// highlighted, a compound, or an add-on block with parameters of its own.
#pragma once

#include "model/catalogue/block_presentation.h"

namespace dvx {

struct Node;

// `ctrlHeld`: the modifier that asks a user function block for its DLL
// setup. `addonDeclaresParameters`: the block's library has a parameter
// entry (only looked at for user function blocks).
BlockDialog chooseBlockDialog(const Node* block, bool ctrlHeld, bool addonDeclaresParameters);

// Parameter dialogs with more than this many parameters use the larger
// layout, which shows at most kMaxLargeLayoutParameters.
constexpr int kSmallLayoutParameters = 3;
constexpr int kMaxLargeLayoutParameters = 12;
// Control numbers of parameter i: its label and its value field.
constexpr int kParamLabelControl = 270;
constexpr int kParamValueControl = 286;

}  // namespace dvx
