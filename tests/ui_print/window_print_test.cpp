// The window's printing commands as a user meets them: File "&Print..."
// with Qt's print dialog and its "Print Range" page, the progress dialog,
// "Printer && System Confi&g...", a display block's Print button and the
// picture copy command.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

#include "blocks/plot_record.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/util/command_numbers.h"
#include "print_fixture.h"
#include "ui/canvas/display_frame.h"
#include "ui/print/page_drawing.h"
#include "ui/print/print_commands.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "ui_shell/window_fixture.h"

namespace dvx::test {
namespace {

class WindowPrintTest : public WindowTest {
protected:
    ui::LevelView* canvas() const { return window->diagramArea()->levelView(); }
    Node* make(const char* type, int x, int y) { return canvas()->placeBlock(findBlockType(type), QPoint(x, y)); }
};

// The print dialog's own page for the range: chooses one, prints to `pdf`.
std::function<void(QWidget*)> printWith(ui::PrintRange range, const QString& pdf, bool* sawRangePage) {
    return [range, pdf, sawRangePage](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        if (!dialog) return;
        auto* page = dialog->findChild<ui::PrintRangePage*>();
        *sawRangePage = page && page->range() == ui::PrintRange::CurrentLevel;
        if (page) page->setRange(range);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->accept();
    };
}

TEST_F(WindowPrintTest, FilePrintWithTheRangePagePrintsTheChosenPages) {
    if (!haveTool("pdfinfo")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    // An example with one compound block: its inside, then the top level.
    ASSERT_TRUE(openDiagramFile(example("compound_model.dvx")));
    window->diagramArea()->reload();
    const QString pdf = outputDir() + "/window_below.pdf";
    QFile::remove(pdf);
    ui::sessionPrinter().setOutputFileName(pdf);
    bool rangePage = false;
    // The progress dialog comes up modal, and its Cancel can be reached.
    bool progressUsable = false;
    auto seen = respondInOrder({{"QPrintDialog", printWith(ui::PrintRange::LevelAndBelow, pdf, &rangePage)},
                                {"dvx::ui::PrintProgressDialog", [&](QWidget* w) {
                                     progressUsable = w->isEnabled() && w->isVisible() &&
                                                      w->windowModality() == Qt::ApplicationModal;
                                 }}});
    trigger(kCmdPrint);
    ASSERT_TRUE(seen[0]->opened);
    EXPECT_TRUE(seen[1]->opened);
    EXPECT_EQ(seen[1]->objectName, "PrintDlgBox");
    EXPECT_TRUE(progressUsable);
    EXPECT_TRUE(rangePage) << "the Print Range page, Current Level first";
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_TRUE(pdfPageText(pdf, 1).contains("::first order lag"));
    // The document is named as the printed page's title: the product and
    // the whole path (the window shows the file name alone).
    EXPECT_EQ(pdfInfoField(pdf, "Title").toStdString(), titleText());
    EXPECT_TRUE(window->isEnabled());
    ui::sessionPrinter().setOutputFileName(QString());
}

// After a run the plot printed alone shows its traces as the window does.
TEST_F(WindowPrintTest, APlotPrintedAfterARunShowsItsTraces) {
    if (!haveTool("pdftoppm")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    ASSERT_TRUE(openDiagramFile(example("oscillator.dvx")));
    window->diagramArea()->reload();
    auto end = answerNextBox("OK");   // "Simulation complete ..."
    trigger(kCmdGo);
    for (int i = 0; i < 100000 && window->running(); ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(window->running());
    Node* plot = nullptr;
    for (int i = 0; i < currentMemberList()->curSize; ++i) {
        Node* b = static_cast<Node*>(currentMemberList()->items[i]);
        if (b->kind == kKindPlot && !isStripChart(plotRecord(b))) plot = b;
    }
    ASSERT_NE(plot, nullptr);
    ASSERT_GT(plotRecord(plot)->traces[0].samples.curSize, 10);
    const QString pdf = outputDir() + "/window_plot_after_run.pdf";
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ui::PrintRequest request;
    request.given = plot;
    request.screen = canvas()->paintOptions();
    request.canvasClient = canvas()->surface()->size();
    request.showProgress = false;
    ASSERT_EQ(ui::printDiagram(printer, request).pages, 1);
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/window_plot_after_run.png");
    // The first trace in its pen (red, as the text): far more of it than
    // the axes' labels alone would give.
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++red;
        }
    EXPECT_GT(red, 3000);
}

TEST_F(WindowPrintTest, CancelledPrintDialogPrintsNothing) {
    Node* plot = make("plot", 300, 100);
    window->diagramArea()->reload();
    const QString pdf = outputDir() + "/window_cancelled.pdf";
    QFile::remove(pdf);
    ui::sessionPrinter().setOutputFileName(pdf);
    auto seen = whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // The display's own Print button.
    ui::DisplayFrame* frame = canvas()->displayFrame(plot);
    ASSERT_NE(frame, nullptr);
    for (QToolButton* b : frame->findChildren<QToolButton*>())
        if (b->toolTip() == "Print") b->click();
    EXPECT_TRUE(seen->opened);
    EXPECT_FALSE(QFile::exists(pdf));
    ui::sessionPrinter().setOutputFileName(QString());
}

TEST_F(WindowPrintTest, PrinterSetupOpensQtsPrinterDialog) {
    auto seen = whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    trigger(kCmdPrinterConfig);
    EXPECT_TRUE(seen->opened);
    EXPECT_EQ(seen->text, "Printer Setup");
}

TEST_F(WindowPrintTest, CopyPictureCommandPutsSvgAndBitmapOnTheClipboard) {
    make("gain", 100, 100);
    window->diagramArea()->reload();
    QGuiApplication::clipboard()->clear();
    window->runCommand(ui::kCmdCopyPicture);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->data("image/svg+xml").startsWith("<?xml"));
    EXPECT_TRUE(data->hasImage());
}

}  // namespace
}  // namespace dvx::test
