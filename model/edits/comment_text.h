// Typing in a comment block: the text becomes the block's name (what the
// comment shows and the diagram file keeps). Each change of the text is
// applied as it is typed and named "Edit Comment"; the canvas commits the
// step when the editing ends. Allowed during a run: no run reads it.
#pragma once

#include <string>

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class CommentText : public DiagramEdit {
public:
    CommentText(Node* block, std::string text) : block(block), text(std::move(text)) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Edit Comment"; }
    bool apply() override;
    Node* const block;
    const std::string text;
};

}  // namespace dvx
