// Every block type of the catalogue placed on one canvas: each gets a
// size of its own, its face paints, and the rendering matches the stored
// reference (a picture of every face).
#include <QDir>
#include <QImage>

#include "canvas_fixture.h"

namespace dvx::test {
namespace {

using GalleryTest = CanvasTest;

TEST_F(GalleryTest, EveryCatalogueTypeHasASizeAndAFace) {
    view->resize(1400, 1000);
    QCoreApplication::processEvents();
    const BlockType* table = mainCatalogue();
    int x = 10, y = 10, rowHeight = 0, placed = 0;
    for (int i = 0; i < kMainCatalogueSize; ++i) {
        const BlockType* t = &table[i];
        // The date block shows the time of day: left out of the picture.
        if (!isCreatableType(t) || t->kind == kKindDate) continue;
        Node* b = view->placeBlock(t, QPoint(x, y));
        ASSERT_NE(b, nullptr) << t->name;
        QRect r = ui::blockRect(b);
        EXPECT_GT(r.width(), 0) << t->name;
        EXPECT_GE(r.height(), m.charHeight) << t->name;
        ++placed;
        rowHeight = std::max(rowHeight, r.height());
        x += r.width() + 3 * m.charWidth;
        if (x > 1250) {
            x = 10;
            y += rowHeight + m.charHeight;
            rowHeight = 0;
        }
    }
    EXPECT_GT(placed, 80);
    QCoreApplication::processEvents();
    QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QString ref = QString(CANVAS_REFERENCE_DIR) + "/gallery.png";
    if (qEnvironmentVariableIntValue("DRAVEX_UPDATE_REFERENCES") == 1) {
        ASSERT_TRUE(shot.save(ref));
        GTEST_SKIP() << "reference written";
    }
    QImage expected(ref);
    ASSERT_FALSE(expected.isNull());
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), expected.size());
    long long differing = 0;
    for (int yy = 0; yy < shot.height(); ++yy)
        for (int xx = 0; xx < shot.width(); ++xx)
            if (std::abs(qGray(shot.pixel(xx, yy)) - qGray(expected.pixel(xx, yy))) > 48) ++differing;
    EXPECT_LE(differing, shot.width() * shot.height() / 100);
}

}  // namespace
}  // namespace dvx::test
