// Moving blocks to new top-left corners (a drag, a group drag, Align and
// Space Evenly), and resizing one (a comment's sizing corner).
#pragma once

#include <string>
#include <vector>

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Node;

// Each block goes to its new top-left corner; the step keeps the offsets.
class MoveBlocks : public DiagramEdit {
public:
    struct Place {
        Node* block;
        int x;
        int y;
    };
    explicit MoveBlocks(std::vector<Place> places, std::string step = "Move")
        : places(std::move(places)), step(std::move(step)) {}
    const char* name() const override { return step.c_str(); }
    // False when every block already stands where it should go.
    bool apply() override;
    std::vector<BlockShift> shifts() const override { return moved; }

    const std::vector<Place> places;
    const std::string step;
    std::vector<BlockShift> moved;   // what apply() did
};

// The block's rectangle gets the size (width, height), its top-left corner
// stays.
class ResizeBlock : public DiagramEdit {
public:
    ResizeBlock(Node* block, int width, int height) : block(block), width(width), height(height) {}
    const char* name() const override { return "Resize"; }
    bool apply() override;
    Node* const block;
    const int width;
    const int height;
};

}  // namespace dvx
