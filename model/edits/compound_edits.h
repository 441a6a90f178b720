// Making a compound block of the selection and dissolving one. The
// changes are made in model/compound_create.cpp and
// model/compound_dissolve.cpp.
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class CreateCompound : public DiagramEdit {
public:
    CreateCompound() { record = Record::name; }
    const char* name() const override { return "Create Compound"; }
    bool apply() override;
    Node* made = nullptr;   // the new compound, once applied
};

class DissolveCompound : public DiagramEdit {
public:
    explicit DissolveCompound(Node* compound) : compound(compound) { record = Record::name; }
    const char* name() const override { return "Dissolve Compound"; }
    bool apply() override;
    Node* const compound;
};

}  // namespace dvx
