// Renderings of the example diagrams compared with stored reference images
// (a small per-pixel tolerance and a small share of differing pixels allow
// for font rasterizing differences). DRAVEX_UPDATE_REFERENCES=1 writes the
// references instead.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "model/edit.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/paint_level.h"

namespace dvx::test {
namespace {

struct RenderCase {
    const char* name;
    const char* example;
    bool presentation;
    bool openFirstCompound;
};

class RenderTest : public CanvasTest, public ::testing::WithParamInterface<RenderCase> {};

// Share of pixels whose channels differ by more than `tolerance`.
double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return 1.0;
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    return static_cast<double>(differing) / (a.width() * a.height());
}

TEST_P(RenderTest, MatchesReference) {
    const RenderCase& c = GetParam();
    std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/" + c.example;
    ASSERT_EQ(loadDiagram(path.c_str(), false), 1) << path;
    view->setPresentationMode(c.presentation);
    if (c.openFirstCompound) {
        Node* compound = nullptr;
        for (int i = 0; i < currentMemberList()->curSize && !compound; ++i) {
            Node* b = static_cast<Node*>(currentMemberList()->items[i]);
            if (b->kind == kKindCompound) compound = b;
        }
        ASSERT_NE(compound, nullptr);
        ASSERT_TRUE(openCompound(compound));
    }
    view->reloadLevel();
    QCoreApplication::processEvents();
    QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QString ref = QString(CANVAS_REFERENCE_DIR) + "/" + c.name + ".png";
    if (qEnvironmentVariableIntValue("DRAVEX_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(CANVAS_REFERENCE_DIR);
        ASSERT_TRUE(shot.save(ref));
        GTEST_SKIP() << "reference written: " << ref.toStdString();
    }
    QImage expected(ref);
    ASSERT_FALSE(expected.isNull()) << "missing reference " << ref.toStdString();
    double share = differingShare(shot, expected.convertToFormat(QImage::Format_RGB32), 48);
    if (share > 0.01) shot.save(QDir::tempPath() + "/" + c.name + "-actual.png");
    EXPECT_LE(share, 0.01) << c.name << ": " << share * 100 << "% of the pixels differ";
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RenderTest,
    ::testing::Values(RenderCase{"tank", "tank.dvx", false, false},
                      RenderCase{"tank_presentation", "tank.dvx", true, false},
                      RenderCase{"oscillator", "oscillator.dvx", false, false},
                      RenderCase{"filter_measured", "filter_measured.dvx", false, false},
                      RenderCase{"compound_model", "compound_model.dvx", false, false},
                      RenderCase{"compound_model_open", "compound_model.dvx", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The single-surface drawing (print, picture copy) draws display and
// comment frames itself and leaves nothing of the screen's child widgets.
TEST_F(CanvasTest, SingleSurfacePaintingDrawsDisplayFrames) {
    std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/tank.dvx";
    ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
    view->reloadLevel();
    ui::PaintOptions o = view->paintOptions();
    o.singleSurface = true;
    QImage img(view->surface()->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ui::paintLevel(p, currentCompound(), o, img.rect());
    }
    Node* plot = nullptr;
    for (int i = 0; i < currentMemberList()->curSize; ++i) {
        Node* b = static_cast<Node*>(currentMemberList()->items[i]);
        if (b->kind == kKindPlot) plot = b;
    }
    ASSERT_NE(plot, nullptr);
    // The frame rectangle's top edge in black at the body's top-left - 1.
    QRect body = ui::bodyRect(plot, view->metrics()).translated(ui::blockRect(plot).topLeft());
    EXPECT_EQ(img.pixel(body.left() + 5, body.top() - 1), qRgb(0, 0, 0));
}

// Block rectangles were 16-bit: a block placed beyond 32,767 pixels came
// back from the file wrapped to a negative position and was "repositioned"
// to the left edge, and the canvas's scroll range ended at twice the
// screen, so the far part of a large diagram could not be reached. Now the
// blocks keep their places, the range reaches them, and scrolling there
// paints them and the wire between them.
TEST_F(CanvasTest, ABlockBeyondSixteenBitsIsScrolledToAndPainted) {
    const int farX = 6000, farY = 5000;   // grid units: far beyond 32,767 pixels
    const std::string text = "; Dravex Block Diagram Format (DBDF)\n; test\nPV=1.500\n"
                             "N.1=\"const\"(1)*2x2\n"
                             "N.2=\"gain\"(2)*" + std::to_string(farX) + "x" + std::to_string(farY) + "\n"
                             "N.3=\"display\"*" + std::to_string(farX + 12) + "x" + std::to_string(farY) + "\n"
                             "I.2.i1=1.o1\nI.3.i1=2.o1\n";
    ASSERT_EQ(loadDiagramFromText(text, false), 1);
    view->repositionLostBlocks();
    QCoreApplication::processEvents();
    Node* gain = static_cast<Node*>(globalNodes().items[1]);
    Node* display = static_cast<Node*>(globalNodes().items[2]);
    ASSERT_EQ(gain->rect.left, farX * gridCellWidth());
    ASSERT_EQ(gain->rect.top, farY * gridCellHeight());
    ASSERT_GT(gain->rect.left, 32767);
    ASSERT_GT(gain->rect.top, 32767);

    // Scroll so that the far blocks stand 100 pixels in from the corner.
    const QPoint by(gain->rect.left - 100, gain->rect.top - 100);
    view->scrollBy(by.x(), by.y());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->scrollPosition(), by);
    EXPECT_EQ(view->screenRect(gain).topLeft(), QPoint(100, 100));

    QImage shot = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("CANVAS_SAVE_OVERLAY")) shot.save(QDir::tempPath() + "/far_blocks.png");
    const QRgb background = shot.pixel(shot.width() - 5, shot.height() - 5);
    auto inked = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.rect().contains(x, y) && shot.pixel(x, y) != background) ++n;
        return n;
    };
    const QRect g = view->screenRect(gain), d = view->screenRect(display);
    EXPECT_GT(inked(g), g.width() + g.height()) << "the far gain is not painted";
    EXPECT_GT(inked(d), d.width() + d.height()) << "the far display is not painted";
    // The wire from the gain to the display crosses the gap between them.
    const QPoint from = view->connectorTip(outPort(gain, 1)), to = view->connectorTip(inPort(display, 1));
    const QPoint gapMiddle((from.x() + to.x()) / 2, from.y());
    EXPECT_GT(inked(QRect(gapMiddle - QPoint(2, 2), QSize(5, 5))), 0) << "no wire between the far blocks";
    // And a place between the blocks and the window's corner stays empty.
    EXPECT_EQ(inked(QRect(10, 10, 60, 60)), 0);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// While a wire is pulled, the rubber wire is drawn from the output to the
// pointer in the magenta rubber pen; nothing stays behind after the release.
TEST_F(CanvasTest, RubberWireIsDrawnDuringTheDragAndGoneAfter) {
    Node* c = place("const", {40, 40});
    QPoint from = centre(outPort(c, 1));
    QPoint to(400, 300);
    press(from);
    move(to);
    QImage during = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("CANVAS_SAVE_OVERLAY")) during.save(QDir::tempPath() + "/rubber.png");
    // The last segment runs along the pointer's height into the pointer.
    int magenta = 0;
    for (int x = to.x() - 30; x < to.x() - 3; ++x)
        if (during.pixel(x, to.y()) == qRgb(255, 0, 255)) ++magenta;
    EXPECT_GT(magenta, 20);
    release(to);
    QImage after = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int left = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) == qRgb(255, 0, 255)) ++left;
    EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// A vector wire is drawn with the thick pen (charHeight / 4), a scalar one
// with one pixel: count the wire's pixels across its first horizontal run.
TEST_F(CanvasTest, VectorWiresAreDrawnThick) {
    Node* bundle = place("scalarToVec", {40, 100});
    Node* split = place("vecToScalar", {400, 100});
    Node* c = place("const", {40, 300});
    Node* g = place("gain", {400, 300});
    wireByDrag(bundle, 1, split, 1);
    wireByDrag(c, 1, g, 1);
    ASSERT_EQ(inPort(split, 1)->source, outPort(bundle, 1));
    ASSERT_TRUE(inPort(split, 1)->flags & kWartVector);
    QImage img = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto thickness = [&](const Wart* in) {
        std::vector<QPoint> pts = view->wirePoints(in);
        int x = (pts[0].x() + pts[1].x()) / 2, y = pts[0].y();
        int n = 0;
        for (int yy = y - 10; yy <= y + 10; ++yy)
            if (img.pixel(x, yy) == qRgb(0, 0, 255)) ++n;
        return n;
    };
    EXPECT_EQ(thickness(inPort(g, 1)), 1);
    EXPECT_EQ(thickness(inPort(split, 1)), m.charHeight / 4);
}

}  // namespace
}  // namespace dvx::test
