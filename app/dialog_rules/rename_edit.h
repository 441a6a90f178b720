// The rename dialog's OK as an edit: the text becomes the block's name (a
// compound's picture, a variable's group, as applyRename does). Allowed
// during a run, as the dialog is.
#pragma once

#include <string>

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class RenameBlock : public DiagramEdit {
public:
    RenameBlock(Node* block, std::string text, bool usePicture)
        : block(block), text(std::move(text)), usePicture(usePicture) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Rename"; }
    bool apply() override;
    Node* const block;
    const std::string text;
    const bool usePicture;
};

}  // namespace dvx
