/*
 * Runs a rename edit by passing its stored fields to applyRename, whose result it returns.
 */
#include "app/dialog_rules/rename_edit.h"

#include "app/dialog_rules/rename_rules.h"

namespace dvx {

bool RenameBlock::apply() { return applyRename(block, text, usePicture); }

}  // namespace dvx
