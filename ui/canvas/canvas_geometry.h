// The geometric rules of the canvas, as plain functions of block and
// connector state and the canvas metrics: where connectors sit, where a
// wire meets them, the route of a wire, snapping, rubber-band hits, the
// nearest-connector search and the lost-block rule.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

#include "ui/canvas/canvas_metrics.h"

namespace dvx {
struct Node;
struct Wart;
}  // namespace dvx

namespace dvx::ui {

// The level being shown and its canvas size: an opened compound's own
// connectors lie along the canvas edges.
struct LevelFrame {
    const dvx::Node* level = nullptr;  // compound whose members are shown
    QSize client;                      // canvas client size
    bool snap = false;                 // Snap to Grid
};

QRect blockRect(const dvx::Node* block);
void setBlockRect(dvx::Node* block, const QRect& r);

// True when the connector acts as an input here (an opened compound's
// connectors swap roles).
bool actsAsInput(const dvx::Wart* w);
// True when `w` belongs to the compound shown as the level.
bool isLevelConnector(const dvx::Wart* w, const LevelFrame& frame);
// Rotated state of the connector's block as drawn.
bool connectorRotated(const dvx::Wart* w);

// Top-left corner of the connector's box inside its block (or on the canvas
// for the level's own connectors).
QPoint connectorOffset(const dvx::Wart* w, const QSize& blockSize, const CanvasMetrics& m,
                       bool snap);
// Connector box in canvas coordinates.
QRect connectorBox(const dvx::Wart* w, const CanvasMetrics& m, const LevelFrame& frame);
// The point where a wire meets the connector.
QPoint connectorTip(const dvx::Wart* w, const CanvasMetrics& m, const LevelFrame& frame);

// The route of a wire from an output tip S to an input tip D. `fo`, `fi`:
// the output's and input's blocks are rotated; `k` the output's index and
// `n` the number of outputs of its block; `dpiStep` from the metrics.
std::vector<QPoint> flexWireRoute(QPoint s, QPoint d, bool fo, bool fi, int k, int n,
                                  int dpiStep, bool straight);

// The plain route of the wire ending at input `input`: the flexWire between
// its two tips (empty when it is not drawn: unconnected, both ends on one
// ordinary block, an end not shown).
std::vector<QPoint> plainWireRoute(const dvx::Wart* input, const CanvasMetrics& m,
                                   const LevelFrame& frame, bool straight);
// The route the wire is drawn along: around blocks and beside other wires
// (wire_router.h); empty when it is not drawn.
std::vector<QPoint> wireRoute(const dvx::Wart* input, const CanvasMetrics& m,
                              const LevelFrame& frame, bool straight);

// Snapping: x down to a multiple of charWidth, y to a multiple of
// charHeight / 2 (C++ remainder, so negative values move toward zero).
QPoint snapPoint(QPoint p, const CanvasMetrics& m);

// Rubber band: normalized band meets the block's rectangle, touching included.
bool bandMeets(const QRect& band, const QRect& block);
// Normalized rectangle from two corners (inclusive coordinates).
QRect bandFrom(QPoint a, QPoint b);

// The auto-connect radius in pixels (inches x horizontal pixels per inch,
// truncated; 0 for a radius that is not positive, at most 2^30).
int autoConnectRadius(double inches, const CanvasMetrics& m);

// Nearest connector to `p`: wantInputs chooses the direction (as acting
// here); `skipOwner` is left out; freeOnly skips inputs with a source;
// radius < 0 means no limit. `bothDirections`: inputs first, then outputs.
dvx::Wart* nearestConnector(QPoint p, bool wantInputs, bool bothDirections,
                            const dvx::Node* skipOwner, bool freeOnly, int radius,
                            const CanvasMetrics& m, const LevelFrame& frame,
                            const dvx::Wart* never = nullptr);

// True when the block is drawn in this level (a member, or the level itself).
bool shownInLevel(const dvx::Node* block, const LevelFrame& frame);

}  // namespace dvx::ui
