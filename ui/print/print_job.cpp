/*
 * Turns the pages that printPages lists for a request into output on a QPrinter, one sheet per
 * level or display. printDiagram prepares the printer first: its resolution is fixed, then the
 * paper is measured, then placeMargins turns the page setup into a drawing origin and area that
 * every page shares. The page loop draws through one painter and reads the progress dialog's abort
 * flag between pages and inside level drawing. Whatever stops the loop is recorded as the outcome,
 * and the code after the loop uses it to abort the document or report a failure.
 */
#include "ui/print/print_job.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>

#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "ui/canvas/view_settings.h"
#include "ui/print/print_progress.h"

namespace dvx::ui {
namespace {

constexpr const char* kSystemError = "System error during printing!";

// A resolution that rounds to 0 or below is treated like a missing screen, so the printer is
// always given a positive value.
int screenDpi() {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const int dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
        if (dpi > 0) return dpi;
    }
    return 96;
}

// The 20 ms limit keeps a steady stream of events from holding up the print, while a click on
// Cancel can still reach the dialog.
void letEventsThrough() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

// The plot (or meter, strip chart) alone in the whole area, 18-point font.
constexpr int kDisplayAloneFontSize = -18;

}  // namespace

// Margins are in inches and become device pixels here. At 96 dpi, 1-inch margins on an 816 x 1056
// paper with a 784 x 1024 printable area give borders of 16, an origin of (80, 80) and an area of
// 624 x 864.
PageFrame placeMargins(const PageSettings& margins, QSize paper, QRect printable, int dpiX, int dpiY) {
    PageFrame f;
    const int left = static_cast<int>(std::lround(margins.leftMargin * dpiX));
    const int right = static_cast<int>(std::lround(margins.rightMargin * dpiX));
    const int top = static_cast<int>(std::lround(margins.topMargin * dpiY));
    const int bottom = static_cast<int>(std::lround(margins.bottomMargin * dpiY));
    // The unprintable border: half the difference between page and
    // printable size on each axis.
    const int borderX = (paper.width() - printable.width()) / 2;
    const int borderY = (paper.height() - printable.height()) / 2;
    // A margin that falls short only adds a warning. With a border of 16, a left margin of 10
    // pixels gives an origin of -6, so drawing starts outside the printable area.
    if (left < borderX) f.warnings << "Left margin outside printable area";
    if (top < borderY) f.warnings << "Top margin outside printable area";
    if (paper.width() - right > printable.width() + borderX) f.warnings << "Right margin outside printable area";
    if (paper.height() - bottom > printable.height() + borderY) f.warnings << "Bottom margin outside printable area";
    f.origin = QPoint(left - borderX, top - borderY);
    // Margins that together exceed the paper would give a negative size, so each side stays at
    // least 1 pixel.
    f.area = QSize(std::max(1, paper.width() - left - right), std::max(1, paper.height() - top - bottom));
    return f;
}

QString printerDescription(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return printer.printerName().isEmpty() ? QStringLiteral("PDF") : printer.printerName();
    return printer.printerName().isEmpty() ? QStringLiteral("the default printer") : printer.printerName();
}

// An output file takes precedence over the printer's location, and only its name is shown, without
// the folder.
QString printerPort(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) return QFileInfo(printer.outputFileName()).fileName();
    const QPrinterInfo info(printer);
    if (!info.isNull() && !info.location().isEmpty()) return info.location();
    return QStringLiteral("the print queue");
}

// An empty page list returns the default NothingToPrint before any dialog appears or the printer
// is touched.
PrintResult printDiagram(QPrinter& printer, const PrintRequest& request) {
    PrintResult result;
    installSurfaceDisplays();
    const std::vector<PrintPage> pages = printPages(request.given, request.range);
    if (pages.empty()) return result;

    std::unique_ptr<PrintProgressDialog> progress;
    if (request.showProgress) {
        progress = std::make_unique<PrintProgressDialog>(printerDescription(printer), printerPort(printer),
                                                         request.window);
        progress->show();
        letEventsThrough();
    }
    // The flag lives inside the dialog, which `progress` keeps alive until this function returns.
    // Without a dialog it is null and the print cannot be cancelled.
    const bool* abortFlag = progress ? progress->abortFlag() : nullptr;

    // The surface: the screen's resolution, the diagram font measured there.
    const int dpi = screenDpi();
    // This has to come before the rectangles are read, because they are returned in device pixels
    // at the current resolution.
    printer.setResolution(dpi);
    printer.setDocName(QString::fromStdString(titleText()));
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    printable.translate(-paper.topLeft());
    const PaintOptions surface = surfaceOptions(request.screen, printer.logicalDpiX(), printer.logicalDpiY());

    const PageFrame frame =
        placeMargins(pageSettings(), paper.size(), printable, printer.logicalDpiX(), printer.logicalDpiY());
    for (const QString& w : frame.warnings) {
        host().messageBox(w.toLocal8Bit().constData(), DVX_MB_OK | DVX_MB_ICONEXCLAMATION);
        result.warnings << w;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        _SIMLOG("%s\n", kSystemError);
        host().messageBox(kSystemError, DVX_MB_OK | DVX_MB_ICONHAND);
        result.outcome = PrintOutcome::Failed;
        return result;
    }
    SurfaceSetup setup;
    setup.paint = surface;
    setup.screen = request.screen.metrics;
    setup.snap = viewSettings().has(kPrefSnapToGrid);
    setup.cropped = true;
    result.outcome = PrintOutcome::Printed;
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        if (progress) {
            progress->setPage(i + 1, count);
            letEventsThrough();
        }
        // Tested before newPage, so that cancelling between pages does not start another sheet.
        if (abortFlag && *abortFlag) {
            result.outcome = PrintOutcome::Cancelled;
            break;
        }
        // Beginning the painter already opened the first page, so only later pages ask for a new
        // one.
        if (i > 0 && !printer.newPage()) {
            result.outcome = PrintOutcome::Failed;
            break;
        }
        // The save and restore pair keeps the translation to the margin origin from adding up from
        // page to page.
        painter.save();
        painter.translate(frame.origin);
        const PrintPage& page = pages[static_cast<std::size_t>(i)];
        bool drawn = true;
        if (page.displayAlone) {
            drawDisplayOnSurface(painter, page.node, QRect(QPoint(0, 0), frame.area), surface,
                                 kDisplayAloneFontSize);
        } else {
            // Chosen again for each page, since `setup` is reused and a fitted client depends on
            // the level being drawn.
            setup.canvasClient = request.canvasClient.isEmpty()
                                     ? fittedClient(page.node, frame.area, frame.area)
                                     : request.canvasClient;
            // The text and the blocks are as large as the diagram font
            // measured on the printer; only the positions are scaled.
            drawn = drawLevelOnSurface(painter, page.node, setup, frame.area, pageTitle(page.node), abortFlag);
        }
        painter.restore();
        if (!drawn) {
            result.outcome = PrintOutcome::Cancelled;
            break;
        }
        // Counts finished pages only: a cancel noticed before the third page leaves 2.
        ++result.pages;
        if (progress) letEventsThrough();
    }
    // The abort comes while the painter is still active, before end() would complete the document.
    if (result.outcome == PrintOutcome::Cancelled) printer.abort();
    // A failing end() only downgrades a print that had succeeded so far; a cancelled one stays
    // cancelled and shows no error box.
    if (!painter.end() && result.outcome == PrintOutcome::Printed) result.outcome = PrintOutcome::Failed;
    if (result.outcome == PrintOutcome::Failed) {
        _SIMLOG("%s\n", kSystemError);
        host().messageBox(kSystemError, DVX_MB_OK | DVX_MB_ICONHAND);
    }
    return result;
}

}  // namespace dvx::ui
