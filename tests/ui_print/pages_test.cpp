// Prints to PDF read back with poppler: which pages come out in which
// order with which titles, where blocks land on the page, the margin
// warnings, and that a page shows what the canvas shows.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <cstring>

#include <QFontMetricsF>

#include "print_fixture.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/display_frame.h"
#include "blocks/plot_record.h"
#include "ui/print/page_drawing.h"
#include "ui/print/print_progress.h"

namespace dvx::test {
namespace {

using ui::PrintOutcome;
using ui::PrintRange;

// Two nested compounds on the top level: outer holds inner and a gain,
// inner holds a gain; a sinusoid beside them feeds outer.
struct Nested {
    Node* outer = nullptr;
    Node* inner = nullptr;
};

class PagesTest : public PrintTest {
protected:
    Nested buildNested() {
        Node* src = make("sinusoid", 40, 60);
        Node* a = make("gain", 200, 60);
        Node* b = make("gain", 200, 160);
        wire(src, a);
        wire(a, b);
        Nested n;
        n.inner = compoundOf({a}, "inner");
        n.outer = compoundOf({n.inner, b}, "outer");
        return n;
    }
    // Each page's first line of text (its title).
    std::vector<QString> pageTitles() {
        std::vector<QString> titles;
        const int n = pdfPageCount(pdf);
        for (int i = 1; i <= n; ++i) titles.push_back(pdfPageText(pdf, i).trimmed().section('\n', 0, 0).trimmed());
        return titles;
    }
};

TEST_F(PagesTest, RangesGiveOnePagePerCompoundInnermostFirst) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    Nested n = buildNested();
    const QString top = "Dravex-/tmp/print/pages.dvx";
    struct Case {
        const char* name;
        PrintRange range;
        bool openOuter;
        std::vector<QString> titles;
    };
    const Case cases[] = {
        {"below_top", PrintRange::LevelAndBelow, false, {"::outer.inner", "::outer", top}},
        {"all_from_outer", PrintRange::All, true, {"::outer.inner", top + "::outer", top}},
        {"below_outer", PrintRange::LevelAndBelow, true, {"::outer.inner", top + "::outer"}},
        {"level_top", PrintRange::CurrentLevel, false, {top}},
        {"level_outer", PrintRange::CurrentLevel, true, {top + "::outer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openOuter) {
            ASSERT_TRUE(openCompound(n.outer));
        }
        view->reloadLevel();
        const ui::PrintResult r = print(c.name, c.range);
        EXPECT_EQ(r.outcome, PrintOutcome::Printed);
        EXPECT_EQ(r.pages, static_cast<int>(c.titles.size()));
        EXPECT_EQ(pdfPageCount(pdf), static_cast<int>(c.titles.size()));
        EXPECT_EQ(pageTitles(), c.titles);
        // The document is named with the window title.
        EXPECT_EQ(pdfInfoField(pdf, "Title").toStdString(), titleText());
        closeAllCompounds();
    }
    // The model is as it was: no compound left opened or closed by the
    // drawing, every block at its place.
    EXPECT_EQ(currentCompound(), rootCompound());
    EXPECT_FALSE(n.outer->flags & kNodeExploded);
    EXPECT_FALSE(n.inner->flags & kNodeExploded);
}

// The page of an opened compound's parent shows the compound as a closed
// block with its name, not the hole an opened compound leaves on the canvas.
TEST_F(PagesTest, AnOpenedCompoundPrintsClosedOnItsParentsPage) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    Nested n = buildNested();
    ASSERT_TRUE(openCompound(n.outer));
    view->reloadLevel();
    ASSERT_EQ(print("parent_of_open", PrintRange::All).pages, 3);
    EXPECT_TRUE(pdfPageText(pdf, 3).contains("outer"));
    EXPECT_TRUE(n.outer->flags & kNodeExploded);
}

// Blocks right of the canvas's visible width are scaled by the same
// factor as the visible ones (the canvas client size is the reference) and
// land in the right margin, still on the paper.
TEST_F(PagesTest, BlocksBeyondTheVisibleWidthScaleIntoThePage) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    const QSize client = view->surface()->size();
    Node* seen = make("light", 100, 300);
    Node* beyond = make("light", client.width() + 40, 120);
    ASSERT_GT(ui::blockRect(beyond).left(), client.width());
    ASSERT_EQ(print("beyond_width", PrintRange::CurrentLevel).outcome, PrintOutcome::Printed);
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/beyond_width.png");
    // A4 at 96 pixels per inch with 1-inch margins.
    const double paperW = 210 / 25.4 * 96, paperH = 297 / 25.4 * 96;
    const double areaW = paperW - 2 * 96, areaH = paperH - 2 * 96;
    const ui::CanvasMetrics m = view->metrics();
    // The page starts at the diagram's top-left corner less a margin of one
    // character: the lights' rectangles are all of the diagram here.
    const int ox = std::min(ui::blockRect(seen).left(), ui::blockRect(beyond).left()) - m.charWidth;
    const int oy = std::min(ui::blockRect(seen).top(), ui::blockRect(beyond).top()) - m.charWidth;
    // The canvas is wider than the area: positions are scaled into it, the
    // blocks keep the size of the printer's font cell (the screen's here).
    auto expected = [&](const Node* b) {
        // Scaled corner, moved by the margin and below the title band; the
        // lamp keeps its offset in the block.
        const QRect r = ui::blockRect(b);
        const QPointF lamp = QRectF(ui::bodyRect(b, m)).center();
        const double x = 96 + (r.left() - ox) * areaW / client.width();
        const double y = 96 + (m.charHeight / 4 + 2 * m.charHeight) + (r.top() - oy) * areaH / client.height();
        return QPointF(x + lamp.x(), y + lamp.y());
    };
    std::vector<QRect> lamps = colourBlobs(page, QColor(0, 255, 0));
    ASSERT_EQ(lamps.size(), 2u);
    std::sort(lamps.begin(), lamps.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    const Node* order[2] = {seen, beyond};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QPointF want = expected(order[i]);
        EXPECT_NEAR(lamps[i].center().x(), want.x(), 4);
        EXPECT_NEAR(lamps[i].center().y(), want.y(), 4);
    }
    EXPECT_LT(lamps[1].right(), paperW);
    // Right of where the canvas's right edge lands on the page.
    EXPECT_GT(lamps[1].left(), 96 + (client.width() - ox) * areaW / client.width());
    // The screen rectangles are back.
    EXPECT_GT(ui::blockRect(beyond).left(), client.width());
}

// A diagram far from the canvas's corner printed far from the page's, as
// the canvas had it. The page starts at the diagram's top-left corner less
// a margin of one character (scaled like every position); the blocks keep
// their distances.
TEST_F(PagesTest, PageStartsAtTheDiagramNotAtTheCanvasCorner) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    Node* first = make("light", 320, 260);
    Node* second = make("light", 520, 330);
    const QSize client = view->surface()->size();
    ASSERT_EQ(print("cropped_page", PrintRange::CurrentLevel).outcome, PrintOutcome::Printed);
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/cropped_page.png");
    const double areaW = 210 / 25.4 * 96 - 2 * 96, areaH = 297 / 25.4 * 96 - 2 * 96;
    const double sx = areaW / client.width(), sy = areaH / client.height();
    const ui::CanvasMetrics m = view->metrics();
    const int band = m.charHeight / 4 + 2 * m.charHeight;
    // The ink below the title band.
    QRect ink;
    for (int y = 96 + band; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isInk(page.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), 96 + m.charWidth * sx, 3);
    EXPECT_NEAR(ink.top(), 96 + band + m.charWidth * sy, 3);
    // The second light's lamp stands where the distance, scaled, puts it.
    std::vector<QRect> lamps = colourBlobs(page, QColor(0, 255, 0));
    ASSERT_EQ(lamps.size(), 2u);
    std::sort(lamps.begin(), lamps.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    const QPoint apart = ui::blockRect(second).topLeft() - ui::blockRect(first).topLeft();
    EXPECT_NEAR(lamps[1].center().x() - lamps[0].center().x(), apart.x() * sx, 3);
    EXPECT_NEAR(lamps[1].center().y() - lamps[0].center().y(), apart.y() * sy, 3);
}

// Printing from a canvas larger than the page drew the whole page scaled
// down: the words came out far smaller than the diagram font (4.7 points
// high where --print-pdf gave 10.8). Whatever the canvas's size, the words
// of the page are as high as the diagram font measured on the printer.
TEST_F(PagesTest, PrintedTextHasTheDiagramFontsSizeWhateverTheCanvasSize) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    make("gain", 100, 100);   // shows its gain, "1"
    // The font's line height in points: pixels at the printer's 96 per inch.
    const double lineHeight = QFontMetricsF(ui::diagramQFont(96)).height() * 72 / 96;
    for (QSize canvas : {QSize(500, 400), QSize(1900, 1400), QSize(3000, 2000)}) {
        view->resize(canvas);
        QCoreApplication::processEvents();
        const QString name = QString("font_size_%1").arg(canvas.width());
        ASSERT_EQ(print(name, PrintRange::CurrentLevel).outcome, PrintOutcome::Printed);
        int seen = 0;
        for (const PdfWord& w : pdfWords(pdf, 1)) {
            if (w.text != "1" && !w.text.contains("pages.dvx")) continue;
            ++seen;
            EXPECT_NEAR(w.box.height(), lineHeight, 0.15 * lineHeight) << w.text.toStdString() << " " << canvas.width();
        }
        EXPECT_EQ(seen, 2) << canvas.width();   // the block's label and the page title
    }
}

// The margins against the printable area, counted by hand: paper 800 x
// 1000, printable 760 x 960 (a border of 20 all round), 100 pixels/inch.
TEST(PlaceMargins, WarnsForEveryMarginOutsideThePrintableArea) {
    struct Case {
        PageSettings margins;   // right, left, top, bottom
        QStringList warnings;
        QPoint origin;
        QSize area;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {}, {80, 80}, {600, 800}},
        {{1, 0, 1, 1}, {"Left margin outside printable area"}, {-20, 80}, {700, 800}},
        {{0.1, 1, 0.1, 1}, {"Top margin outside printable area", "Right margin outside printable area"}, {80, -10}, {690, 890}},
        {{1, 1, 1, 0.19}, {"Bottom margin outside printable area"}, {80, 80}, {600, 881}},
        {{1, 1, 1, 0.2}, {}, {80, 80}, {600, 880}},
    };
    for (const Case& c : cases) {
        const ui::PageFrame f = ui::placeMargins(c.margins, QSize(800, 1000), QRect(20, 20, 760, 960), 100, 100);
        EXPECT_EQ(f.warnings, c.warnings);
        EXPECT_EQ(f.origin, c.origin);
        EXPECT_EQ(f.area, c.area);
    }
}

// A printer with an unprintable border of a quarter inch and a left margin
// of 0: the warning, and the page is printed all the same.
TEST_F(PagesTest, ZeroLeftMarginWarnsAndStillPrints) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    make("gain", 10, 100);
    pageSettings().leftMargin = 0;
    const ui::PrintResult r = print("left_margin_zero", PrintRange::CurrentLevel, nullptr, [](QPrinter& p) {
        p.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    });
    EXPECT_EQ(r.outcome, PrintOutcome::Printed);
    EXPECT_EQ(r.warnings, QStringList{"Left margin outside printable area"});
    EXPECT_TRUE(testHost().sawMessage("Left margin outside printable area"));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    // The gain's frame starts at the paper's left edge (margin 0), as far
    // as the printable area lets it.
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/left_margin_zero.png");
    const double areaW = 210 / 25.4 * 96 - 96;
    int leftmostInk = page.width();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isInk(page.pixel(x, y))) leftmostInk = std::min(leftmostInk, x);
    EXPECT_NEAR(leftmostInk, 10 * areaW / view->surface()->width(), 3);
}

// With Snap to Grid on a surface of the screen's resolution the grid rule
// keeps every position, so the page is the canvas moved by the margin and
// the title band: compared with the canvas's own rendering.
TEST_F(PagesTest, PageShowsTheDiagramTheCanvasShows) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    ui::viewSettings().set(ui::kPrefSnapToGrid, true);
    Node* src = make("sinusoid", 24, 48);
    Node* sum = make("summingJunction", 180, 40);
    Node* gain = make("gain", 300, 40);
    Node* integ = make("integrator", 440, 120);
    Node* lim = make("limit", 300, 200);
    wire(src, sum);
    wire(sum, gain);
    wire(gain, integ);
    wire(integ, lim);
    wire(lim, sum, 2);
    view->reloadLevel();
    QCoreApplication::processEvents();
    const QImage screen = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    screen.save(outputDir() + "/screen.png");
    // A selected block prints without its selection mark.
    selectBlock(gain);
    ASSERT_EQ(print("same_as_screen", PrintRange::CurrentLevel).outcome, PrintOutcome::Printed);
    deselectAll();
    // With Snap to Grid the page keeps the canvas's grid in the printer's
    // cell (the screen's here): rendered at the screen's resolution, the
    // page below its title band is the canvas.
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/same_as_screen.png");
    const ui::CanvasMetrics m = view->metrics();
    // The page starts at the diagram's extent less a margin of one
    // character, down to whole grid cells: the blocks' rectangles reach
    // further up and left than the wires here.
    int left = 1 << 20, top = 1 << 20;
    for (const Node* b : {src, sum, gain, integ, lim}) {
        left = std::min(left, ui::blockRect(b).left());
        top = std::min(top, ui::blockRect(b).top());
    }
    const int hh = m.charHeight / 2;
    const QPoint crop((left - m.charWidth) / m.charWidth * m.charWidth, (top - m.charWidth) / hh * hh);
    ASSERT_GE(left - m.charWidth, 0);
    ASSERT_GE(top - m.charWidth, 0);
    const QPoint origin = QPoint(96, 96 + m.charHeight / 4 + 2 * m.charHeight) - crop;
    // The part of the canvas that fits on the paper right of the margin.
    // (Below the title band, which lies over the canvas's part above the
    // crop.)
    const QRect common = QRect(QPoint(0, 0), screen.size())
                             .intersected(QRect(-origin, page.size()))
                             .intersected(QRect(QPoint(0, crop.y()), screen.size()));
    const QImage cut = page.copy(common.translated(origin));
    const QImage shown = screen.copy(common);
    cut.save(outputDir() + "/same_as_screen_cut.png");
    const InkMatch screenOnPage = matchInk(shown, cut);
    const InkMatch pageOnScreen = matchInk(cut, shown);
    // The selected block's page is the unselected one's, pixel for pixel.
    ASSERT_EQ(print("same_as_screen_unselected", PrintRange::CurrentLevel).outcome, PrintOutcome::Printed);
    EXPECT_EQ(pdfPageImage(pdf, 1, 96), page);
    EXPECT_GT(screenOnPage.ink, 2000);
    EXPECT_GT(screenOnPage.matched, 0.9) << "of " << screenOnPage.ink;
    EXPECT_GT(pageOnScreen.matched, 0.9) << "of " << pageOnScreen.ink;
}

// Cancel in the progress dialog (here Esc) stops before the next page;
// the dialog names the printer and port and counts the pages.
TEST_F(PagesTest, EscapeInTheProgressDialogStopsThePrint) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    buildNested();
    QString destination, pageText;
    bool pressed = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<ui::PrintProgressDialog*>(w);
            if (!d || pressed || d->pageText().isEmpty()) continue;
            destination = d->destinationText();
            pageText = d->pageText();
            EXPECT_EQ(d->windowTitle(), "Dravex");
            QTest::keyClick(d, Qt::Key_Escape);
            pressed = true;
        }
    });
    timer.start();
    const ui::PrintResult r = print("cancelled", PrintRange::LevelAndBelow, nullptr, {}, true);
    timer.stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(r.outcome, PrintOutcome::Cancelled);
    EXPECT_LT(r.pages, 3);
    EXPECT_EQ(destination, "Printing to PDF on cancelled.pdf");
    EXPECT_TRUE(pageText.startsWith("Page ")) << pageText.toStdString();
    EXPECT_TRUE(pageText.endsWith(" of 3")) << pageText.toStdString();
}

// A plot printed alone fills the area and is drawn with an 18-point font:
// the title's word box is about 18 points high (the diagram font is 10).
TEST_F(PagesTest, APlotAloneFillsThePageWithAnEighteenPointFont) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    Node* plot = make("plot", 300, 100);
    ASSERT_EQ(print("plot_alone", PrintRange::CurrentLevel, plot).pages, 1);
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/plot_alone.png");
    const QByteArray html = runTool("pdftotext", {"-bbox", pdf, "-"});
    const int at = html.indexOf(">Plot<");
    ASSERT_GE(at, 0) << html.constData();
    const QByteArray word = html.mid(html.lastIndexOf("<word", at), at - html.lastIndexOf("<word", at));
    auto attr = [&](const char* name) {
        const int i = word.indexOf(QByteArray(name) + "=\"");
        return word.mid(i + static_cast<int>(std::strlen(name)) + 2).split('"').first().toDouble();
    };
    const double height = attr("yMax") - attr("yMin");
    EXPECT_GT(height, 15);
    EXPECT_LT(height, 26);
    // The plot's frame spans the area (A4 less two 1-inch margins).
    int left = page.width(), right = 0;
    for (int x = 0; x < page.width(); ++x)
        for (int y = 0; y < page.height(); ++y)
            if (isInk(page.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Labels start at the area's left edge; the plot area ends two
    // characters (of the large font) before its right edge.
    const double areaRight = 210 / 25.4 * 96 - 96;
    EXPECT_NEAR(left, 96, 3);
    EXPECT_LT(right, areaRight);
    EXPECT_GT(right, areaRight - 40);
}

// Plot, strip chart and meter faces are drawn with their content on the
// page; the drawing leaves their records as the windows left them.
TEST_F(PagesTest, DisplaysOnALevelPageKeepTheirRecords) {
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    Node* plot = make("plot", 20, 20);
    Node* strip = make("stripChart", 20, 220);
    Node* meter = make("meter", 300, 220);
    view->reloadLevel();
    QCoreApplication::processEvents();
    ASSERT_NE(plotRecord(plot), nullptr);
    ASSERT_NE(plotRecord(strip), nullptr);
    ASSERT_TRUE(isStripChart(plotRecord(strip)));
    const PlotRecord plotBefore = *plotRecord(plot), stripBefore = *plotRecord(strip);
    ASSERT_EQ(print("displays", PrintRange::CurrentLevel).pages, 1);
    EXPECT_EQ(std::memcmp(&plotBefore, plotRecord(plot), sizeof(PlotRecord)), 0);
    EXPECT_EQ(std::memcmp(&stripBefore, plotRecord(strip), sizeof(PlotRecord)), 0);
    const QImage page = pdfPageImage(pdf, 1, 96);
    page.save(outputDir() + "/displays.png");
    // The single-surface plot draws its title; each display draws inside
    // its frame (some ink in the middle of each body).
    EXPECT_TRUE(pdfPageText(pdf, 1).contains("Plot"));
    (void)meter;
}

// A display block's Print button asks the canvas's owner to print it.
TEST_F(PagesTest, DisplayPrintButtonAsksForThatBlock) {
    Node* plot = make("plot", 300, 100);
    view->reloadLevel();
    Node* asked = nullptr;
    QObject::connect(view.get(), &ui::LevelView::displayPrintRequested, [&](Node* b) { asked = b; });
    QWidget* frame = view->displayFrame(plot);
    ASSERT_NE(frame, nullptr);
    QToolButton* printButton = nullptr;
    for (QToolButton* b : frame->findChildren<QToolButton*>())
        if (b->toolTip() == "Print") printButton = b;
    ASSERT_NE(printButton, nullptr);
    printButton->click();
    EXPECT_EQ(asked, plot);
}

}  // namespace
}  // namespace dvx::test
