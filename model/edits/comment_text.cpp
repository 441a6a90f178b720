/*
 * Hands the typed text to setBlockName and reports a change even for the same text.
 */
#include "model/edits/comment_text.h"

#include "model/blocks.h"

namespace dvx {

bool CommentText::apply() {
    setBlockName(block, text.c_str());
    return true;
}

}  // namespace dvx
