// Blocks that join the diagram by a placement: a new block of a type (the
// Blocks menu), a copy of a block with its inner wires (CTRL+SHIFT press,
// the Library menu), the clipboard pasted at a point, and the click that
// puts a block being placed down. A new block or copy follows the pointer
// until the click; the whole placement is one step ("Place").
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct BlockType;
struct Node;

// A new block of `type` at (0, 0), waiting for its place.
class CreateBlock : public DiagramEdit {
public:
    explicit CreateBlock(const BlockType* type) : type(type) { record = Record::none; }
    const char* name() const override { return "Place"; }
    bool apply() override;
    const BlockType* const type;
    Node* made = nullptr;
};

// A copy of `original` in the current level, wired inside as the original
// is (nothing outside feeds it), its variables renamed where it would be a
// second writer.
class CloneAndWire : public DiagramEdit {
public:
    explicit CloneAndWire(Node* original) : original(original) { record = Record::none; }
    const char* name() const override { return "Place"; }
    bool apply() override;
    Node* const original;
    Node* made = nullptr;
};

// The block being placed goes to (x, y); the placement's step ends.
class PlaceBlock : public DiagramEdit {
public:
    PlaceBlock(Node* block, int x, int y) : block(block), x(x), y(y) {}
    const char* name() const override { return "Place"; }
    bool apply() override;
    Node* const block;
    const int x;
    const int y;
};

// Paste with the clipboard's top-left corner at (x, y).
class PasteAt : public DiagramEdit {
public:
    PasteAt(int x, int y) : x(x), y(y) {}
    const char* name() const override { return "Paste"; }
    bool apply() override;
    const int x;
    const int y;
};

}  // namespace dvx
