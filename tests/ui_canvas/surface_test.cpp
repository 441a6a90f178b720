// Drawing a level onto a single surface (a printer page, a picture copy):
// the area it covers, the scale, selection marks left out, and the
// display content painted through the displays module's hook.
#include <QImage>
#include <QPainter>

#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "model/edit.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/paint_level.h"

namespace dvx::test {
namespace {

class SurfaceTest : public CanvasTest {
protected:
    void TearDown() override {
        ui::setDisplayFacePainter(nullptr);
        CanvasTest::TearDown();
    }
    void loadExample(const char* name) {
        std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/" + name;
        ASSERT_EQ(loadDiagram(path.c_str(), false), 1) << path;
        view->reloadLevel();
    }
    // The level drawn into a white image of `size`, canvas point `origin`
    // at the image's top-left corner.
    static QImage picture(QSize size, const ui::SurfacePaint& how) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        ui::paintLevelOnSurface(p, currentCompound(), how);
        return img;
    }
    // Bounding box of the pixels that are not white.
    static QRect inkBounds(const QImage& img) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xffffff) != 0xffffff) r |= QRect(x, y, 1, 1);
        return r;
    }
    Node* memberOfKind(int kind) const {
        for (int i = 0; i < memberCount(); ++i) {
            Node* b = static_cast<Node*>(currentMemberList()->items[i]);
            if (b->kind == kind) return b;
        }
        return nullptr;
    }
};

TEST_F(SurfaceTest, BoundsHoldEveryDrawnPixelAndEveryBlock) {
    for (const char* example : {"tank.dvx", "oscillator.dvx", "lag_fit.dvx"}) {
        SCOPED_TRACE(example);
        clearDiagram();
        loadExample(example);
        QRect bounds = ui::levelBounds(currentCompound());
        ASSERT_FALSE(bounds.isEmpty());
        for (int i = 0; i < memberCount(); ++i)
            EXPECT_TRUE(bounds.contains(ui::blockRect(static_cast<Node*>(currentMemberList()->items[i]))));
        // Drawn with a margin of 50 pixels round the bounds: no ink outside.
        const int margin = 50;
        ui::SurfacePaint how;
        how.origin = bounds.topLeft() - QPoint(margin, margin);
        QImage img = picture(bounds.size() + QSize(2 * margin, 2 * margin), how);
        QRect ink = inkBounds(img).translated(how.origin);
        EXPECT_TRUE(bounds.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                         << ink.height() << " bounds " << bounds.x() << "," << bounds.y() << " "
                                         << bounds.width() << "x" << bounds.height();
        // And the drawing reaches the bounds' blocks: the ink spans most of it.
        EXPECT_GE(ink.width(), bounds.width() - 2 * m.charWidth);
    }
}

TEST_F(SurfaceTest, ScaleMultipliesTheDrawing) {
    loadExample("tank.dvx");
    QRect bounds = ui::levelBounds(currentCompound());
    ui::SurfacePaint how;
    how.origin = bounds.topLeft();
    QRect one = inkBounds(picture(bounds.size(), how));
    how.scale = 2.0;
    QRect two = inkBounds(picture(bounds.size() * 2, how));
    EXPECT_NEAR(two.left(), 2 * one.left(), 2);
    EXPECT_NEAR(two.top(), 2 * one.top(), 2);
    EXPECT_NEAR(two.width(), 2 * one.width(), 3);
    EXPECT_NEAR(two.height(), 2 * one.height(), 3);
}

TEST_F(SurfaceTest, SelectionMarksOnlyWhenAskedFor) {
    loadExample("tank.dvx");
    QRect bounds = ui::levelBounds(currentCompound());
    ui::SurfacePaint how;
    how.origin = bounds.topLeft();
    QImage plain = picture(bounds.size(), how);
    for (int i = 0; i < memberCount(); ++i) selectBlock(static_cast<Node*>(currentMemberList()->items[i]));
    Wart* someInput = nullptr;
    for (int i = 0; i < memberCount() && !someInput; ++i) {
        Node* b = static_cast<Node*>(currentMemberList()->items[i]);
        if (b->inputs.curSize) someInput = inPort(b, 1);
    }
    ASSERT_NE(someInput, nullptr);
    someInput->flags |= kWartSelected;
    EXPECT_EQ(picture(bounds.size(), how), plain);
    how.selectionMarks = true;
    QImage marked = picture(bounds.size(), how);
    // A selected gain's body is inverted: its middle is no longer white.
    Node* gain = memberOfKind(kKindGain);
    ASSERT_NE(gain, nullptr);
    QRect body = ui::bodyRect(gain, m).translated(ui::blockRect(gain).topLeft() - how.origin);
    QPoint inside(body.left() + 2, body.top() + 2);
    EXPECT_EQ(plain.pixel(inside) & 0xffffff, 0xffffffu);
    EXPECT_NE(marked.pixel(inside) & 0xffffff, 0xffffffu);
    someInput->flags &= ~kWartSelected;
}

TEST_F(SurfaceTest, DisplayContentComesFromTheInstalledPainter) {
    loadExample("tank.dvx");
    Node* plot = memberOfKind(kKindPlot);
    ASSERT_NE(plot, nullptr);
    std::vector<std::pair<const Node*, QRect>> calls;
    ui::setDisplayFacePainter([&](QPainter& p, const Node* b, const QRect& body, const ui::PaintOptions& o) {
        calls.emplace_back(b, body);
        EXPECT_TRUE(o.singleSurface);
        p.fillRect(body, Qt::green);
    });
    QRect bounds = ui::levelBounds(currentCompound());
    ui::SurfacePaint how;
    how.origin = bounds.topLeft();
    QImage img = picture(bounds.size(), how);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, plot);
    QRect body = ui::bodyRect(plot, m);
    EXPECT_EQ(calls[0].second.size(), body.size());
    QPoint centre = body.translated(ui::blockRect(plot).topLeft() - how.origin).center();
    EXPECT_EQ(img.pixel(centre), qRgb(0, 255, 0));
    // The screen never asks: its display frames are windows of their own.
    calls.clear();
    view->surface()->repaint();
    EXPECT_TRUE(calls.empty());
}

TEST_F(SurfaceTest, ASliderOnPaperShowsItsTrackAndThumb) {
    Node* slider = place("slider", QPoint(100, 100));
    QRect r = ui::blockRect(slider);
    ui::SurfacePaint how;
    how.origin = r.topLeft();
    QImage img = picture(r.size(), how);
    QRect body = ui::bodyRect(slider, m);
    // The bottom row of the body is the track's frame, in black.
    EXPECT_EQ(img.pixel(body.left() + body.width() / 2, body.bottom()), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace dvx::test
