/*
 * Flips one flag bit of the block, so applying the edit twice restores it.
 */
#include "model/edits/button_toggle.h"

#include "model/node.h"

namespace dvx {

bool ButtonToggle::apply() {
    block->flags ^= kNodeHighlighted;
    return true;
}

}  // namespace dvx
