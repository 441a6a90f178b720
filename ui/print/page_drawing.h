// Drawing the diagram onto one surface (a printer page, a PDF page, a
// recorded picture) with the canvas's own painting code.
//
// The canvas paints block rectangles in canvas coordinates. For a page,
// every block of the level gets a rectangle scaled from the screen to the
// surface for the length of the drawing and its own rectangle back
// afterwards:
//   Snap to Grid on:  x' = surface charWidth * (x / screen charWidth),
//                     y' = surface charHeight/2 * (y / screen charHeight/2)
//                     (integer divisions), widths and heights alike;
//   otherwise:        x' = x * area width / canvas client width,
//                     y' = y * area height / canvas client height.
// A cropped page first moves the level's extent with its margin to the
// canvas's corner (with Snap to Grid by whole grid cells), so that the
// page shows the diagram from its top-left corner, not the canvas's.
// Plots, strip charts, meters and comments keep their scaled size; every
// other block is sized again by its kind's rule with the surface's font.
// Below a band of 2 * charHeight for the page title the level is painted
// by paintLevel in single-surface mode (no selection marks, display
// frames drawn with their content); the title is centred above it.
//
// A compound's page shows its inside as if it were the opened level; on
// every other page it is drawn as a closed block, whichever compounds are
// open on the canvas at the time.
#pragma once

#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "ui/canvas/paint_level.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

// What "Print Range" offers.
enum class PrintRange { All, LevelAndBelow, CurrentLevel };

// One printed page: the inside of a compound (the root for the top
// level), or a display block alone.
struct PrintPage {
    dvx::Node* node = nullptr;
    bool displayAlone = false;
};

// The pages of a print, in order. `given` is the block the print is about
// (a display block, a compound) or null for the current level.
//   CurrentLevel:  one page: the display block alone, the compound's
//                  inside, or the current level;
//   LevelAndBelow: the given compound (else the current level) and every
//                  compound below it, each compound's inner compounds
//                  before itself;
//   All:           the same from the top level.
std::vector<PrintPage> printPages(dvx::Node* given, PrintRange range);

// The title over a level's page: the window title for the current level,
// "Dravex-<file>" for the top level, "::outer.inner" (the path of compound
// names) for any other compound.
QString pageTitle(const dvx::Node* level);

// How a level goes onto the surface.
struct SurfaceSetup {
    PaintOptions paint;             // surface metrics and resources, singleSurface set
    CanvasMetrics screen;           // the metrics the rectangles are in
    QSize canvasClient;             // the scaling reference (canvas client size)
    bool snap = false;              // Snap to Grid: the grid rule of scaling
    bool scaled = true;             // false: positions as on the screen (picture copy)
    bool titleBand = true;          // the band and title over the level
    QRect drawn;                    // unscaled: the canvas rectangle drawn (empty: the client)
    // Scaled: the page starts at the level's extent and its margin
    // (diagram_extent.h) instead of the canvas's corner; the scale stays.
    bool cropped = false;
};

// The options of a single surface of `dpiX` x `dpiY` pixels per inch
// drawn like `screen` (resources, presentation, straight wires): the
// diagram font measured there and a white page.
PaintOptions surfaceOptions(const PaintOptions& screen, int dpiX, int dpiY);

// Draws `level` (algorithm of one page) into the area (0, 0, area) of the
// painter. `abortFlag`, when given, is tested between blocks; returns
// false when it stopped the drawing.
bool drawLevelOnSurface(QPainter& p, dvx::Node* level, const SurfaceSetup& setup, QSize area,
                        const QString& title, const bool* abortFlag = nullptr);

// Draws a plot, strip chart or meter into `rect` with the surface's
// metrics and resources and a font of `fontSizeValue` (the stored-size
// convention; 0: the diagram font). The display's record is left as it
// was. True for a display block.
bool drawDisplayOnSurface(QPainter& p, const dvx::Node* block, QRect rect, const PaintOptions& surface,
                          int fontSizeValue = 0);

// Hands the display drawing to the canvas's single-surface faces. Called
// by every entry point of this module; harmless to repeat.
void installSurfaceDisplays();

// A canvas client size for drawing without a canvas (headless): the
// smallest size with the area's proportions that holds every block of
// `level`, and never smaller than `least`.
QSize fittedClient(const dvx::Node* level, QSize area, QSize least);

}  // namespace dvx::ui
