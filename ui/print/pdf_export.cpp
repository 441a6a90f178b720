#include "ui/print/pdf_export.h"

#include <QApplication>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "addons/host/addon_loader.h"
#include "app/core_startup.h"
#include "app/diagram_commands.h"
#include "app/headless_host.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/util/messages.h"
#include "model/util/recovery.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/paint_level.h"
#include "ui/canvas/view_settings.h"
#include "ui/print/print_job.h"

namespace dvx::ui {

bool writeDiagramPdf(const std::string& pdfPath) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath));
    PrintRequest request;
    request.range = PrintRange::All;
    request.screen = defaultPaintOptions();
    // A progress dialog has no place in a run without a window.
    request.showProgress = false;
    const PrintResult result = printDiagram(printer, request);
    return result.outcome == PrintOutcome::Printed;
}

int printPdfMain(int argc, char** argv, const std::string& pdfPath, const std::vector<std::string>& diagrams) {
    if (pdfPath.empty() || diagrams.size() != 1) {
        std::fputs("Dravex: --print-pdf needs an output file and one diagram: "
                   "dravex --print-pdf OUT.pdf FILE.dvx\n",
                   stderr);
        return 2;
    }
    // No window is opened: the offscreen platform serves when no other
    // platform was asked for.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HeadlessHost headless;
    setHost(&headless);
    installCore();
    // No window, but the font is measured as the canvas measures it: the
    // diagram's grid, and with it every block position, is then the one
    // the window shows, in the cell the page's blocks are sized in.
    CanvasView fontMeasurer;
    installView(&fontMeasurer);
    loadViewSettings();
    currentUserColours() = loadUserColours();
    // A picture needs none of the libraries the diagram's blocks name (nor
    // the start-up ones): nothing is loaded.
    const AddonLoadingOff noLibraries;
    // Opening the diagram moves into its folder; the output name is the
    // caller's.
    std::error_code ec;
    const std::string output = std::filesystem::absolute(pdfPath, ec).string();
    int code = 0;
    bool opened = false;
    runAtRecoveryPoint([&] { opened = openDiagramFile(diagrams.front(), true); });
    if (!opened) {
        code = 1;
    } else if (!writeDiagramPdf(output.empty() ? pdfPath : output)) {
        code = 2;
    }
    shutdownModel();
    installView(nullptr);
    closeLog();
    setHost(nullptr);
    return code;
}

}  // namespace dvx::ui
