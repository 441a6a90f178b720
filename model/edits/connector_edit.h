// Adding and removing a block's connectors (the Edit menu's connector
// tools), with the limits of each kind, and turning a summing junction's
// input sign over. The changes are made in model/connector_rules.cpp.
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;
struct Wart;

class ConnectorChange : public DiagramEdit {
public:
    enum What { addInput, addOutput, removeInput, removeOutput, toggleControl };
    ConnectorChange(Node* block, What what) : block(block), what(what) { record = Record::name; }
    const char* name() const override;
    bool apply() override;
    Node* const block;
    const What what;
};

// The sign of a summing junction's input ('+' or '-') turns over. A run
// reads it at its next step: allowed during a run.
class SignFlip : public DiagramEdit {
public:
    explicit SignFlip(Wart* input) : input(input) { refusedDuringRun = false; }
    const char* name() const override { return "Change Sign"; }
    bool apply() override;
    Wart* const input;
};

}  // namespace dvx
