// A block's numeric parameters from its dialog: each value becomes the set
// value and the working value (the OK of "Change Parameters"). Allowed
// during a run: a run reads the working values at its next step.
#pragma once

#include <vector>

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class ParameterChange : public DiagramEdit {
public:
    ParameterChange(Node* block, std::vector<double> values) : block(block), values(std::move(values)) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Parameters"; }
    // False when a value has no parameter to go to.
    bool apply() override;
    Node* const block;
    const std::vector<double> values;
};

}  // namespace dvx
