// A button block pressed with the parameter tool: its state (shown as the
// block's highlight) turns over. Named "Parameters", as the tool's other
// changes are, and left to the gesture's commit. Allowed during a run: a
// button is pressed while the run reads it.
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class ButtonToggle : public DiagramEdit {
public:
    explicit ButtonToggle(Node* block) : block(block) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    bool apply() override;
    Node* const block;
};

}  // namespace dvx
