// The picture copy read by another program (rsvg-convert), and the
// program's headless --print-pdf road.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "print_fixture.h"
#include "ui/print/copy_picture.h"
#include "ui/print/page_drawing.h"
#include "ui/print/print_commands.h"

namespace dvx::test {
namespace {

class PictureTest : public PrintTest {
protected:
    // The diagram's extent worked out from the model: every block's
    // rectangle and every wire's route as the canvas lays it, with a
    // margin of one character width around it.
    static QRect expectedCrop(const ui::CanvasMetrics& m, QSize client) {
        const Node* level = currentCompound() ? currentCompound() : rootCompound();
        const ui::LevelFrame frame{level, client, false};
        QRect extent;
        const List* members = compoundMembers(level);
        for (int i = 0; i < members->curSize; ++i) {
            const Node* b = static_cast<const Node*>(members->items[i]);
            extent |= QRect(QPoint(b->rect.left, b->rect.top), QPoint(b->rect.right - 1, b->rect.bottom - 1));
            for (int j = 0; j < b->inputs.curSize; ++j)
                for (const QPoint& q : ui::wireRoute(static_cast<const Wart*>(b->inputs.items[j]), m, frame, false))
                    extent |= QRect(q, QSize(1, 1));
        }
        return extent.adjusted(-m.charWidth, -m.charWidth, m.charWidth, m.charWidth);
    }
};

// The ink's bounding box in `img` (non-white pixels).
QRect inkBounds(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isInk(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
    return r;
}

// Pixels of wire blue and of frame black, smoothed edges included.
int countPixels(const QImage& img, bool (*like)(QRgb)) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (like(img.pixel(x, y))) ++n;
    return n;
}
bool wireBlue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 180 && qGreen(p) < 180; }
bool frameBlack(QRgb p) { return qBlue(p) < 170 && qRed(p) < 170 && qGreen(p) < 170; }

TEST_F(PictureTest, CopiedSvgRendersTheLevelInAnotherProgram) {
    if (!haveTool("rsvg-convert")) {
        GTEST_SKIP() << "rsvg-convert missing";
    }
    Node* src = make("step", 30, 40);
    Node* gain = make("gain", 200, 40);
    Node* integ = make("integrator", 360, 140);
    Node* plot = make("plot", 520, 40);
    wire(src, gain);
    wire(gain, integ);
    wire(integ, plot);
    view->reloadLevel();
    QCoreApplication::processEvents();
    const QSize client = view->surface()->size();
    // The level as the canvas paints it onto one surface (the plot's
    // content included), for comparing.
    ui::PaintOptions o = view->paintOptions();
    o.singleSurface = true;
    ui::installSurfaceDisplays();
    QImage screen(client, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter p(&screen);
        ui::paintLevel(p, currentCompound(), o, screen.rect());
    }
    screen.save(outputDir() + "/picture_screen.png");

    selectBlock(gain);   // no selection mark in the picture
    ui::copyPictureOf(view.get());
    deselectAll();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    ASSERT_TRUE(data->hasImage());
    const QImage bitmap = qvariant_cast<QImage>(data->imageData());
    // The picture holds the diagram and a margin, not the whole canvas.
    QRect crop(QPoint(0, 0), bitmap.size());
    crop.moveCenter(expectedCrop(view->metrics(), client).center());
    EXPECT_NEAR(bitmap.width(), expectedCrop(view->metrics(), client).width(), 3);
    EXPECT_NEAR(bitmap.height(), expectedCrop(view->metrics(), client).height(), 3);
    screen = screen.copy(crop);

    const QByteArray svg = data->data("image/svg+xml");
    const QString svgPath = outputDir() + "/picture.svg";
    {
        QFile f(svgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    // The nominal extent: a third of the drawing at 96 pixels per inch.
    const QRegularExpressionMatch w = QRegularExpression(R"(width="([0-9.]+)mm")").match(QString::fromUtf8(svg));
    ASSERT_TRUE(w.hasMatch());
    EXPECT_NEAR(w.captured(1).toDouble(), crop.width() / 3.0 / 96 * 25.4, 0.5);

    const QString pngPath = outputDir() + "/picture_rsvg.png";
    QFile::remove(pngPath);
    runTool("rsvg-convert", {"-w", QString::number(crop.width()), "-h", QString::number(crop.height()), "-b",
                             "white", "-o", pngPath, svgPath});
    const QImage rendered = QImage(pngPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.size(), crop.size());
    // Wires (blue) and block frames (black) are there, where the canvas has them.
    EXPECT_GT(countPixels(rendered, wireBlue), 600);
    EXPECT_GT(countPixels(rendered, frameBlack), 300);
    const InkMatch screenInPicture = matchInk(screen, rendered, {}, false);
    // Of the smoothed rendering, the pixels at least half covered.
    const InkMatch pictureOnScreen = matchInk(rendered, screen, {}, false, 128);
    pictureOnScreen.unmatched.save(outputDir() + "/picture_unmatched.png");
    EXPECT_GT(screenInPicture.matched, 0.9) << "of " << screenInPicture.ink;
    EXPECT_GT(pictureOnScreen.matched, 0.9) << "of " << pictureOnScreen.ink;
    // The bitmap is the same drawing.
    EXPECT_GT(matchInk(screen, bitmap.convertToFormat(QImage::Format_RGB32)).matched, 0.98);
    (void)src;
    (void)plot;
}

// The picture copied the whole canvas, the diagram lost in wide empty
// margins. It holds the diagram's extent (blocks, a comment and a
// feedback wire routed around below the blocks, away from the canvas's
// corner) and a margin of one character: the picture's size is that
// rectangle's, and its ink comes up to the margin on every side.
TEST_F(PictureTest, PictureIsCroppedToTheDiagramExtentAndItsMargin) {
    Node* sum = make("summingJunction", 160, 120);
    Node* gain = make("gain", 300, 120);
    Node* integ = make("integrator", 440, 200);
    make("comment", 260, 330);
    wire(sum, gain);
    wire(gain, integ);
    wire(integ, sum, 2);   // feedback, routed around the blocks
    view->reloadLevel();
    QCoreApplication::processEvents();
    const QSize client = view->surface()->size();
    const ui::CanvasMetrics m = view->metrics();
    const QRect crop = expectedCrop(m, client);
    ASSERT_GT(crop.left(), 100);
    ASSERT_LT(crop.width(), client.width() / 2);

    ui::copyPictureOf(view.get());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QImage bitmap = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    bitmap.save(outputDir() + "/picture_cropped.png");
    EXPECT_NEAR(bitmap.width(), crop.width(), 3);
    EXPECT_NEAR(bitmap.height(), crop.height(), 3);
    const QRect ink = inkBounds(bitmap);
    ASSERT_FALSE(ink.isEmpty());
    const int margin = m.charWidth;
    EXPECT_NEAR(ink.left(), margin, 2);
    EXPECT_NEAR(ink.top(), margin, 2);
    EXPECT_NEAR(bitmap.width() - 1 - ink.right(), margin, 2);
    EXPECT_NEAR(bitmap.height() - 1 - ink.bottom(), margin, 2);
    // The SVG draws the same rectangle.
    const QRegularExpressionMatch box =
        QRegularExpression(R"re(viewBox="0 0 ([0-9]+) ([0-9]+)")re").match(QString::fromUtf8(data->data("image/svg+xml")));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_EQ(box.captured(1).toInt(), bitmap.width());
    EXPECT_EQ(box.captured(2).toInt(), bitmap.height());
}

// The program itself, headless: every page of an example into a PDF.
class ProgramTest : public ::testing::Test {
protected:
    int runProgram(const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("DRAVEX_LOG_DIR", home.path());
        p.setProcessEnvironment(env);
        p.start(DRAVEX_PROGRAM, args);
        if (!p.waitForFinished(60000)) return -1;
        if (out) *out = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    }
    QTemporaryDir home;
};

// The headless road laid the diagram out in a grid of its own (a cell of
// the font's size computed, not measured) and sized the blocks with the
// measured font: on the page the compound grew into the plot beside it,
// which covered the end of its label ("first order l"). The page shows
// the label whole, nothing drawn across it.
TEST_F(ProgramTest, PrintPdfShowsBlockLabelsWhole) {
    if (!haveTool("pdftotext") || !haveTool("pdftoppm")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    const QString pdf = outputDir() + "/program_label_whole.pdf";
    QFile::remove(pdf);
    ASSERT_EQ(runProgram({"--print-pdf", pdf, QString(DRAVEX_SOURCE_DIR) + "/examples/compound_model.dvx"}), 0);
    // The top level is the last page; the label's three words in a row.
    const std::vector<PdfWord> words = pdfWords(pdf, 2);
    QRectF label;
    for (std::size_t i = 0; i + 2 < words.size(); ++i)
        if (words[i].text == "first" && words[i + 1].text == "order" && words[i + 2].text == "lag")
            label = words[i].box.united(words[i + 2].box);
    ASSERT_FALSE(label.isEmpty());
    constexpr double kPixelsPerPoint = 4;   // 288 pixels per inch
    const QImage page = pdfPageImage(pdf, 2, 72 * kPixelsPerPoint);
    page.save(outputDir() + "/program_label_whole.png");
    // Along the middle of the words: the label's red ink, and no black of a
    // frame or connector across it.
    const int y = static_cast<int>(label.center().y() * kPixelsPerPoint);
    int red = 0;
    for (int x = static_cast<int>(label.left() * kPixelsPerPoint); x <= label.right() * kPixelsPerPoint; ++x) {
        const QRgb c = page.pixel(x, y);
        EXPECT_FALSE(qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100)
            << "black across the label at " << x / kPixelsPerPoint << " pt";
        if (qRed(c) > 160 && qGreen(c) < 100 && qBlue(c) < 100) ++red;
    }
    EXPECT_GT(red, 10);
}

TEST_F(ProgramTest, PrintPdfWritesEveryPageWithoutADisplay) {
    if (!haveTool("pdfinfo") || !haveTool("pdftotext")) {
        GTEST_SKIP() << "poppler-utils missing";
    }
    const QString pdf = outputDir() + "/program_compound_model.pdf";
    QFile::remove(pdf);
    EXPECT_EQ(runProgram({"--print-pdf", pdf, QString(DRAVEX_SOURCE_DIR) + "/examples/compound_model.dvx"}), 0);
    ASSERT_EQ(pdfPageCount(pdf), 2);
    // The compound's inside first, the top level last.
    EXPECT_TRUE(pdfPageText(pdf, 1).contains("::first order lag"));
    EXPECT_TRUE(pdfPageText(pdf, 2).contains("compound_model.dvx"));

    struct Case {
        QStringList args;
        int code;
    };
    const QString missing = outputDir() + "/program_missing.pdf";
    QFile::remove(missing);
    const Case cases[] = {
        {{"--print-pdf", missing, home.path() + "/no such diagram.dvx"}, 1},
        {{"--print-pdf", missing}, 2},
        {{"--print-pdf"}, 2},
        {{"--print-pdf", home.path() + "/no/such/folder/out.pdf", QString(DRAVEX_SOURCE_DIR) + "/examples/tank.dvx"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(runProgram(c.args), c.code);
    }
    EXPECT_FALSE(QFile::exists(missing));
    // The PDF that could not be written is in the log.
    QFile log(home.path() + "/sim.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("System error during printing!"));
    QByteArray help;
    EXPECT_EQ(runProgram({"--help"}, &help), 0);
    EXPECT_TRUE(help.contains("--print-pdf OUT.pdf"));
}

}  // namespace
}  // namespace dvx::test
