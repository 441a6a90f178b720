/*
 * Keeps one process-wide set of dialog callbacks, created empty on first use and handed out by
 * reference, and builds help topics from block type names.
 */
#include "app/dialog_rules/block_dialog_hooks.h"

#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx {

BlockDialogHooks& blockDialogHooks() {
    static BlockDialogHooks hooks;
    return hooks;
}

void resetBlockDialogHooksForTests() { blockDialogHooks() = BlockDialogHooks{}; }

std::string blockHelpTopic(const Node* block) {
    const char* name = block && block->blockType && block->blockType->name ? block->blockType->name : "";
    return std::string(name) + " block";
}

}  // namespace dvx
