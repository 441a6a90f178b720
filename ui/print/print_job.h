// One print: the pages of a range onto a QPrinter (a printer, a PDF file).
//
// Order of work: the pages are listed (the count is known before the
// first page); the progress dialog "Printing to %s on %s" / "Page %d of %d"
// comes up when wanted (Cancel and Esc stop after the page being drawn);
// the diagram font is measured on the printer; the margins of the page
// setup are placed against the printer's printable area, each one that
// lies outside it warned about ("Left margin outside printable area", ...)
// and printing goes on; then one page per level or display, the document
// named with the window title. A failure to open or finish the document
// is reported and logged as "System error during printing!".
//
// The printer's resolution is set to the screen's (96 pixels per inch when
// there is no screen), so that the diagram's one-pixel pens keep the
// weight they have on the screen; text and lines stay vector drawings.
// The diagram font is measured on the printer, so that the printed text
// has the font's size whatever the size of the canvas: a canvas larger
// than the page's area brings its blocks closer together (the scaling
// rules of page_drawing.h), never smaller.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "files/page_settings.h"
#include "ui/print/page_drawing.h"

class QPrinter;
class QWidget;

namespace dvx::ui {

// The margins of the page setup placed on one printer.
struct PageFrame {
    QPoint origin;            // the area's top-left, printable-area coordinates
    QSize area;               // (page width - left - right) x (page height - top - bottom)
    QStringList warnings;     // the margins outside the printable area
};

// `paper`: the physical page; `printable`: the printable area inside it
// (both in device pixels, printable relative to the paper's corner).
PageFrame placeMargins(const PageSettings& margins, QSize paper, QRect printable, int dpiX, int dpiY);

struct PrintRequest {
    dvx::Node* given = nullptr;         // display or compound block; null: the current level
    PrintRange range = PrintRange::CurrentLevel;
    PaintOptions screen;                // how the canvas paints now (metrics, resources, ...)
    QSize canvasClient;                 // scaling reference; empty: fitted to each level
    bool showProgress = true;
    QWidget* window = nullptr;          // the main window (owner of the progress dialog)
};

enum class PrintOutcome { Printed, Cancelled, NothingToPrint, Failed };

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::NothingToPrint;
    int pages = 0;                      // pages finished
    QStringList warnings;               // the margin warnings shown
};

PrintResult printDiagram(QPrinter& printer, const PrintRequest& request);

// The text the progress dialog shows for `printer`: printer and port.
QString printerDescription(const QPrinter& printer);
QString printerPort(const QPrinter& printer);

}  // namespace dvx::ui
