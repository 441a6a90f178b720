// A slider block's thumb moved: the value becomes the slider's current
// value and the one the diagram keeps. Named "Slider"; a drag of the thumb
// is committed when it is let go, a click or a key at once. Allowed during
// a run: a run reads the value at its next step.
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class SliderValue : public DiagramEdit {
public:
    SliderValue(Node* block, double value) : block(block), value(value) {
        refusedDuringRun = false;
        record = Record::name;
    }
    const char* name() const override { return "Slider"; }
    // False when the block has no parameters.
    bool apply() override;
    Node* const block;
    const double value;
};

}  // namespace dvx
