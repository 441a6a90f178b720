// Zoom magnifies the whole view. It used to step the diagram font, so that
// blocks grew in place and overlapped their neighbours while their
// positions stayed; now block rectangles, wires, connectors and text scale
// together through the view and the diagram itself (positions, font, the
// saved file) is not touched.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/names.h"

namespace dvx::test {
namespace {

using ZoomTest = CanvasTest;

std::vector<Node*> levelBlocks() {
    std::vector<Node*> out;
    for (int i = 0; currentMemberList() && i < currentMemberList()->curSize; ++i)
        out.push_back(static_cast<Node*>(currentMemberList()->items[i]));
    return out;
}

// The rectangle `r` of canvas pixels covers on the screen at zoom z,
// computed here from the corners.
QRect scaled(const QRect& r, double z) {
    const int l = static_cast<int>(std::lround(r.left() * z)), t = static_cast<int>(std::lround(r.top() * z));
    return QRect(QPoint(l, t), QPoint(static_cast<int>(std::lround((r.left() + r.width()) * z)) - 1,
                                      static_cast<int>(std::lround((r.top() + r.height()) * z)) - 1));
}

// The box of every pixel that is not background.
QRect inkBounds(const QImage& img, QRgb background) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) != (background & 0xffffff)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ZoomTest, BlocksScaleTogetherAndTheDiagramStaysAsStored) {
    const std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/tank.dvx";
    ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
    view->reloadLevel();
    QCoreApplication::processEvents();
    const std::vector<Node*> blocks = levelBlocks();
    ASSERT_GE(blocks.size(), 5u);
    std::vector<QRect> stored;
    for (Node* b : blocks) stored.push_back(ui::blockRect(b));
    const int font = diagramFont().sizeValue;
    const ui::CanvasMetrics cell = view->metrics();
    const QRgb background = view->paintOptions().resources.windowBackground.rgb();
    // The canvas's own drawing, without the child windows of display blocks.
    auto drawing = [&] {
        for (QWidget* c : view->surface()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) c->hide();
        return view->surface()->grab().toImage();
    };
    const QRect inkAtOne = inkBounds(drawing(), background);
    ASSERT_FALSE(inkAtOne.isEmpty());
    for (double z : {0.5, 0.75, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(z);
        ASSERT_TRUE(view->setZoomFactor(z));
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(ui::blockRect(blocks[i]), stored[i]) << nameWithId(blocks[i]);
            EXPECT_EQ(view->screenRect(blocks[i]), scaled(stored[i], z)) << nameWithId(blocks[i]);
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(view->screenRect(blocks[i]).intersects(view->screenRect(blocks[j])))
                    << nameWithId(blocks[i]) << " and " << nameWithId(blocks[j]);
        }
        EXPECT_EQ(diagramFont().sizeValue, font);
        EXPECT_EQ(view->metrics().charWidth, cell.charWidth);
        EXPECT_EQ(view->metrics().charHeight, cell.charHeight);
        // The drawing (faces, text, wires) covers the scaled area: its ink
        // box is the zoom-1 box times z, give or take a few pixels of text
        // rasterizing. Only the part that fits the canvas is seen.
        if (const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR"); !dir.isEmpty())
            view->surface()->grab().save(QString::fromLocal8Bit(dir) + QString("/zoom-%1.png").arg(z));
        const QImage shot = drawing();
        const QRect ink = inkBounds(shot, background);
        const QRect expected = scaled(inkAtOne, z);
        const int slack = static_cast<int>(std::ceil(3 * z)) + 2;
        EXPECT_LE(std::abs(ink.left() - expected.left()), slack);
        EXPECT_LE(std::abs(ink.top() - expected.top()), slack);
        if (shot.rect().contains(expected)) {
            EXPECT_LE(std::abs(ink.right() - expected.right()), slack);
            EXPECT_LE(std::abs(ink.bottom() - expected.bottom()), slack);
        } else {
            // Magnified beyond the canvas: the drawing reaches its edge.
            EXPECT_TRUE(ink.right() >= shot.width() - slack || ink.bottom() >= shot.height() - slack);
        }
    }
}

// At any zoom the pointer hits what is drawn under it, and a drag moves a
// block by the pointer's movement in canvas pixels.
TEST_F(ZoomTest, ClicksAndDragsGoThroughTheZoom) {
    Node* a = place("gain", {100, 80});
    Node* b = place("gain", {220, 80});
    const QRect aAt = ui::blockRect(a);
    ASSERT_TRUE(view->setZoomFactor(2.0));
    const QRect onScreen = view->screenRect(b);
    click(onScreen.center());
    EXPECT_TRUE(isSelected(b));
    EXPECT_FALSE(isSelected(a));
    // 2 canvas pixels per screen pixel: a drag of (60, 40) screen pixels.
    const QPoint grab = view->screenRect(a).center();
    drag(grab, grab + QPoint(60, 40));
    EXPECT_EQ(ui::blockRect(a).topLeft(), aAt.topLeft() + QPoint(30, 20));
    // A wire pulled between the magnified connectors connects them.
    drag(view->toScreen(centre(outPort(a, 1))), view->toScreen(centre(inPort(b, 1))));
    EXPECT_EQ(inPort(b, 1)->source, outPort(a, 1));
}

// Zooming in and out (and giving it up again) leaves the saved file as it
// was: nothing of the zoom is stored in the diagram.
TEST_F(ZoomTest, SavingAfterZoomingWritesTheSameFile) {
    QTemporaryDir dir;
    const std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/oscillator.dvx";
    ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
    view->reloadLevel();
    const std::string before = (dir.path() + "/before.dvx").toStdString();
    const std::string after = (dir.path() + "/after.dvx").toStdString();
    ASSERT_TRUE(saveDiagram(before.c_str()));
    for (int i = 0; i < 3; ++i) view->zoomIn();
    QCoreApplication::processEvents();
    view->zoomOut();
    view->setZoomFactor(0.5);
    QCoreApplication::processEvents();
    ASSERT_TRUE(saveDiagram(after.c_str()));
    QFile f1(QString::fromStdString(before)), f2(QString::fromStdString(after));
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    const QByteArray a = f1.readAll(), b = f2.readAll();
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace dvx::test
