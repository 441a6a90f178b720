// Adding and removing a block's connectors (the Edit menu's connector
// tools), with the limits of each kind. The change is made in
// model/connector_rules.cpp.
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

class ConnectorChange : public DiagramEdit {
public:
    enum What { addInput, addOutput, removeInput, removeOutput, toggleControl };
    ConnectorChange(Node* block, What what) : block(block), what(what) { record = Record::name; }
    const char* name() const override;
    bool apply() override;
    Node* const block;
    const What what;
};

}  // namespace dvx
