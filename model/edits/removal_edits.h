// Edits that take blocks out of the diagram: Cut and Clear of the
// selection, Delete One Block, deleting a block's window, clearing the
// whole diagram (New). Their changes are made in model/edit.cpp and
// model/blocks.cpp.
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

// Cut (to the clipboard) or Clear (to the undo buffer) of the selection;
// the selection must not be empty.
class RemoveSelection : public DiagramEdit {
public:
    explicit RemoveSelection(bool cut) : cut(cut) { record = Record::name; }
    const char* name() const override { return cut ? "Cut" : "Clear"; }
    bool apply() override;
    const bool cut;
};

// Delete One Block on `block`: a compound goes with its members unless it
// is opened.
class DeleteOneBlock : public DiagramEdit {
public:
    explicit DeleteOneBlock(Node* block) : block(block) { record = Record::name; }
    const char* name() const override { return "Delete Block"; }
    bool apply() override;
    Node* const block;
};

// The window of `block` asked for its deletion ("Not a node!", "Can't
// destroy exploded nodes").
class DeleteBlockFromWindow : public DiagramEdit {
public:
    explicit DeleteBlockFromWindow(Node* block) : block(block) { record = Record::name; }
    const char* name() const override { return "Delete Block"; }
    bool apply() override;
    Node* const block;
};

// Every block of the diagram goes (New); the history starts afresh after.
class ClearDiagram : public DiagramEdit {
public:
    ClearDiagram() { record = Record::none; }
    const char* name() const override { return "New"; }
    bool apply() override;
};

}  // namespace dvx
