// The part of the canvas a level's drawing covers, for pictures and pages
// that show the diagram rather than the whole canvas: the union of every
// block's rectangle (comments and displays included) with its connectors,
// and of every wire's route; for an opened compound also its own
// connectors along the canvas edges and their wires (so such a level's
// extent spans the canvas). Around it goes a margin of one character
// width.
#pragma once

#include <QRect>
#include <QSize>

#include "ui/canvas/paint_level.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

// The covered rectangle in canvas coordinates, drawn with `options` on a
// canvas of `client` size (empty for an empty level).
QRect diagramExtent(const dvx::Node* level, const PaintOptions& options, QSize client);

// The margin around the extent: one character width of `m`.
int extentMargin(const CanvasMetrics& m);

// The extent with its margin; a level without anything drawn gives a
// blank square of two margins at the origin.
QRect croppedRect(const dvx::Node* level, const PaintOptions& options, QSize client);

}  // namespace dvx::ui
