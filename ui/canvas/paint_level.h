// One drawing of a level (its wires, connectors and block faces) onto any
// painter: the screen canvas, a printer page or a picture copy all use
// paintLevel, so what is printed is what is seen.
//
// For a printer page or a picture, call paintLevelOnSurface: it paints one
// level at a scale, with or without selection marks, with every block
// drawn by this code (display frames and comments included; plot, strip
// chart and meter contents through the painter the displays module
// installs with setDisplayFacePainter). levelBounds gives the area that
// drawing covers, to lay out pages or size a picture.
#pragma once

#include <QPainter>
#include <QRect>
#include <functional>
#include <vector>

#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/draw_resources.h"

namespace dvx {
struct Node;
struct Wart;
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
    // Selected blocks and connectors drawn inverted. Off for printing and
    // picture copies.
    bool selectionMarks = true;
    // The level's background filled with the "window background" colour.
    bool fillBackground = true;
    // The wire a click selected (the input it ends at), drawn wide while
    // selection marks are on.
    const dvx::Wart* selectedWire = nullptr;
};

// Paints the members of `level` (a compound whose member list is shown; the
// root for the top level) with `options`. When `level` is an opened
// compound its own connectors are drawn along the edges of `area` (the
// canvas client rectangle).
void paintLevel(QPainter& painter, const dvx::Node* level, const PaintOptions& options,
                const QRect& area);

// One block of the level: its face (unless a child widget draws it on the
// screen) over the window background, then its connectors.
struct LevelFrame;
void paintLevelBlock(QPainter& painter, const dvx::Node* block, const PaintOptions& options,
                     const LevelFrame& frame);
// The wire ending at `input` along `route`, in its pen (wide when it is
// the selected wire).
void paintWireRoute(QPainter& painter, const dvx::Wart* input, const std::vector<QPoint>& route,
                    const PaintOptions& options);

// Makes the pens scale with the painter (one canvas pixel wide at any
// scale) instead of staying one device pixel wide.
void drawPensToScale(DrawResources& resources);

// The current options for painting on the screen with the stored settings
// (font metrics measured on a screen surface).
PaintOptions defaultPaintOptions();

// ---- drawing onto a single surface (printer page, picture copy)

struct SurfacePaint {
    // Device units per canvas pixel: a printer of 600 dots per inch with a
    // 96-dot screen takes 6.25 to print at the size seen.
    double scale = 1.0;
    // The canvas point drawn at the painter's origin (typically
    // levelBounds().topLeft(), or a page's top-left corner).
    QPoint origin;
    // Selected blocks and connectors inverted as on the screen.
    bool selectionMarks = false;
    // Monochrome resources (a printer without colour) instead of colour.
    bool colour = true;
    // Fill the drawn area with the "window background" colour first
    // (off: only the diagram's lines and faces are drawn, for a picture
    // over a transparent or a page's own background).
    bool fillBackground = false;
    // The canvas client area an opened compound's own connectors are laid
    // along; empty: the level's bounds.
    QSize levelArea;
};

// Paints `level` (a compound whose members are shown; the root for the top
// level) onto `painter` as the screen shows it with the current settings
// (metrics, colours, presentation mode, straight wires), but with every
// block drawn by this code and without the screen's gesture overlays. The
// painter's state is kept.
void paintLevelOnSurface(QPainter& painter, const dvx::Node* level, const SurfacePaint& how);

// The canvas rectangle covering the level's blocks, their connectors and
// their wires (empty for an empty level), with the screen's metrics.
QRect levelBounds(const dvx::Node* level);

// Draws the content of a plot, strip chart or meter on a single surface,
// inside `body` (the block's framed area, painter origin at the block's
// body top-left corner). The printing module installs it; without one the
// frame is drawn empty.
using DisplayFacePainter = std::function<void(QPainter& p, const dvx::Node* block, const QRect& body,
                                              const PaintOptions& o)>;
void setDisplayFacePainter(DisplayFacePainter painter);
const DisplayFacePainter& displayFacePainter();

}  // namespace dvx::ui
