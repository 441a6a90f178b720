// Drawing connectors (the tabs on a block's edges) and single wires.
#pragma once

#include <QPainter>

namespace dvx {
struct Node;
struct Wart;
}  // namespace dvx

namespace dvx::ui {

struct PaintOptions;
struct LevelFrame;

// Face of one connector in its box (painter origin at the box's top-left).
void paintConnectorFace(QPainter& p, const dvx::Wart* w, const PaintOptions& o, bool ordinaryOutput);
// Every connector of `block` at its place (canvas coordinates), with the
// outside labels of presentation mode.
void paintBlockConnectors(QPainter& p, const dvx::Node* block, const PaintOptions& o,
                          const LevelFrame& frame);
// One wire, the one ending at input `input`, in its solid pen.
void paintWire(QPainter& p, const dvx::Wart* input, const PaintOptions& o, const LevelFrame& frame);

}  // namespace dvx::ui
