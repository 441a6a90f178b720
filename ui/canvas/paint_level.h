// One drawing of a level (its wires, connectors and block faces) onto any
// painter: the screen canvas, a printer page or a picture copy all use
// paintLevel, so what is printed is what is seen.
#pragma once

#include <QPainter>
#include <QRect>

#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/draw_resources.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

struct PaintOptions {
    CanvasMetrics metrics;
    DrawResources resources;
    bool presentation = false;     // presentation style of connectors
    bool straightWires = false;    // every wire one segment
    // True for a printer or picture: connector positions come from the block
    // rectangles, display and comment frames are drawn as rectangles.
    bool singleSurface = false;
    // A block being dragged: it and its wires are left out (the canvas
    // draws them on top). Display and comment faces are child widgets on
    // the screen and are drawn here only on a single surface.
    const dvx::Node* draggedBlock = nullptr;
    // Skip wires and blocks entirely.
    bool wiresHidden = false;
    // Selected blocks and their wires are left out (a group drag shows an
    // outline instead).
    bool hideSelected = false;
    // The area that needs painting (canvas coordinates); empty = everything.
    QRect clip;
};

// Paints the members of `level` (a compound whose member list is shown; the
// root for the top level) with `options`. When `level` is an opened
// compound its own connectors are drawn along the edges of `area` (the
// canvas client rectangle).
void paintLevel(QPainter& painter, const dvx::Node* level, const PaintOptions& options,
                const QRect& area);

// The current options for painting on the screen with the stored settings
// (font metrics measured on a screen surface).
PaintOptions defaultPaintOptions();

}  // namespace dvx::ui
