// Canvas metrics: every size of the user interface is expressed in the cell
// of the diagram font (charWidth by charHeight), measured on the surface the
// drawing goes to.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <string>

namespace dvx::ui {

struct CanvasMetrics {
    int charWidth = 6;        // average character width, rounded up to even
    int charHeight = 16;      // height + external leading, rounded up to even
    int dpiX = 96;            // pixels per logical inch
    int dpiY = 96;
    int aspectX = 1;          // a vertical length h is h * aspectY / aspectX wide
    int aspectY = 1;
    int screenWidth = 1920;
    int screenHeight = 1080;

    int connectorWidth() const { return 2 * charWidth; }
    int connectorHeight() const { return charHeight; }
    int snapX() const { return charWidth; }
    int snapY() const { return charHeight / 2; }
    int thickPenWidth() const { return charHeight / 4; }
    int scrollLineX() const { return 12 * charWidth; }
    int scrollLineY() const { return charHeight; }
    int dpiStep() const { return dpiX / 100 > 0 ? dpiX / 100 : 1; }
    int aspect(int h) const { return h * aspectY / aspectX; }
    int defaultExtentX() const { return 2 * screenWidth; }
    int defaultExtentY() const { return 2 * screenHeight; }
};

// Rounds up to an even number.
inline int roundUpEven(int v) { return v + (v & 1); }

// The diagram font as a QFont for a surface of `dpiY` pixels per inch, from
// the stored face and size (-p: character height p points, +p: cell height
// p points; "System": the fixed preset). `scale` multiplies the stored size
// (0.75 for superscripts).
QFont diagramQFont(int dpiY, double scale = 1.0);
// The same for a given stored size and face.
QFont fontFor(int sizeValue, const std::string& face, int dpiY, double scale = 1.0);

// Text drawn at 90 degrees (plot Y labels, bar meter labels): the diagram
// font turned by the painter, reading upward, with its baseline start at
// `at`. Every Qt font can turn, so the fixed-pitch fallback face is not
// needed.
void drawVerticalText(QPainter& p, QPoint at, const QString& text);

// Metrics of the diagram font measured for a surface with the given
// resolution.
CanvasMetrics measureMetrics(int dpiX, int dpiY);
CanvasMetrics measureMetricsFor(int sizeValue, const std::string& face, int dpiX, int dpiY);

// Measures the diagram font of stored size `sizeValue` and `face` on the
// screen (the core's font measurement asks this). Always true.
bool measureDiagramFont(int sizeValue, const std::string& face, int* charWidth, int* charHeight);

// Measures the core's diagram font record again through the installed
// view (a CanvasView measures with measureDiagramFont), so that the core's
// grid (files, lost blocks) uses the canvas's cell. Call it after the view
// is installed.
void installFontMeasurer();

}  // namespace dvx::ui
