#include "app/dialog_rules/dialog_choice.h"

#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_params.h"
#include "model/node.h"

namespace dvx {

BlockDialog chooseBlockDialog(const Node* block, bool ctrlHeld, bool addonDeclaresParameters) {
    if (block->flags & kNodeHighlighted) return BlockDialog::clearHighlight;
    if (block->flags & kNodeCompound) return BlockDialog::rename;
    const BlockDialog named = behaviorOf(block).dialog;
    switch (named) {
    case BlockDialog::dllSetup:
        // A user function block opens its library's parameters when the
        // library declares them, and its DLL setup when asked with Ctrl.
        return !ctrlHeld && addonDeclaresParameters ? BlockDialog::addonParameters
                                                    : BlockDialog::dllSetup;
    case BlockDialog::changeParameters:
    case BlockDialog::unset:
        return blockParamCount(block) > 0 ? BlockDialog::changeParameters
                                          : BlockDialog::noParameters;
    default:
        return named;
    }
}

}  // namespace dvx
