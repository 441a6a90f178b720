// The pointer's shape over the canvas and with each tool armed, and the
// desktop's CTRL + wheel zoom.
#include <QWheelEvent>

#include "canvas_fixture.h"
#include "files/diagram_font.h"
#include "ui/canvas/tool_cursors.h"

namespace dvx::test {
namespace {

using PointerTest = CanvasTest;

// The move is sent straight to the canvas: on a real X server QTest moves
// the system pointer and the event comes later.
Qt::CursorShape shapeAfterMoveTo(QWidget* surface, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), surface->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
    return surface->cursor().shape();
}

TEST_F(PointerTest, ShapeFollowsWhatIsUnderThePointer) {
    Node* b = place("gain", QPoint(200, 100));
    struct Case {
        const char* where;
        QPoint at;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {"input connector", centre(inPort(b, 1)), Qt::UpArrowCursor},
        {"output connector", centre(outPort(b, 1)), Qt::UpArrowCursor},
        {"block body", bodyPoint(b), Qt::SizeFDiagCursor},
        {"background", QPoint(500, 400), Qt::ArrowCursor},
    };
    for (const Case& c : cases) EXPECT_EQ(shapeAfterMoveTo(surface(), c.at), c.shape) << c.where;
}

// Over a display block the pointer is over its frame window, which shows
// the canvas's shapes: the up arrow on its connectors, its own sizing
// pointer in the corner.
TEST_F(PointerTest, DisplayFramesShowTheCanvasShapes) {
    Node* plot = place("plot", {300, 60});
    QWidget* frame = widgetAt(centre(inPort(plot, 1)));
    ASSERT_NE(frame, surface());
    auto shapeOverFrame = [&](QPoint p) {
        QPoint local = frame->mapFrom(surface(), p);
        QMouseEvent e(QEvent::MouseMove, QPointF(local), frame->mapToGlobal(QPointF(local)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
        return frame->cursor().shape();
    };
    EXPECT_EQ(shapeOverFrame(centre(inPort(plot, 2))), Qt::UpArrowCursor);
    QRect r = ui::blockRect(plot);
    EXPECT_EQ(shapeOverFrame(r.bottomRight() - QPoint(1, 1)), Qt::SizeFDiagCursor);
    EXPECT_EQ(shapeOverFrame(centre(inPort(plot, 3))), Qt::UpArrowCursor);
}

TEST_F(PointerTest, ToolsShowTheirOwnPointerUntilTheyEnd) {
    Node* b = place("gain", QPoint(200, 100));
    const ui::Tool crossTools[] = {ui::Tool::AddInput, ui::Tool::AddOutput, ui::Tool::RemoveInput,
                                   ui::Tool::RemoveOutput, ui::Tool::ToggleControl, ui::Tool::Rename,
                                   ui::Tool::Parameters, ui::Tool::OpenCompound,
                                   ui::Tool::LinearizationPick};
    for (ui::Tool t : crossTools) {
        view->setTool(t);
        EXPECT_EQ(surface()->cursor().shape(), Qt::CrossCursor) << static_cast<int>(t);
        // Moving over a block or a connector keeps the tool's pointer.
        EXPECT_EQ(shapeAfterMoveTo(surface(), bodyPoint(b)), Qt::CrossCursor) << static_cast<int>(t);
        EXPECT_EQ(shapeAfterMoveTo(surface(), centre(inPort(b, 1))), Qt::CrossCursor) << static_cast<int>(t);
        view->setTool(ui::Tool::Pointer);
    }
    // Dissolve and Delete One Block have pictures of their own, different
    // from each other.
    view->setTool(ui::Tool::DissolveCompound);
    QCursor explode = surface()->cursor();
    EXPECT_EQ(explode.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shapeAfterMoveTo(surface(), bodyPoint(b)), Qt::BitmapCursor);
    view->setTool(ui::Tool::DeleteOneBlock);
    QCursor skull = surface()->cursor();
    EXPECT_EQ(skull.shape(), Qt::BitmapCursor);
    EXPECT_NE(explode.pixmap().toImage(), skull.pixmap().toImage());
    // A click beside every block ends the tool: the arrow comes back.
    click(QPoint(600, 500));
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
    EXPECT_EQ(surface()->cursor().shape(), Qt::ArrowCursor);
}

void wheel(QWidget* w, int notches, Qt::KeyboardModifiers mods) {
    QPoint p(w->width() / 2, w->height() / 2);
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST_F(PointerTest, CtrlWheelZoomsAndThePlainWheelScrolls) {
    const int start = diagramFont().sizeValue;
    ASSERT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    wheel(surface(), 1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.1);   // the next step up
    wheel(surface(), -2, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.9);
    // The view zooms; the diagram's font and cell stay.
    EXPECT_EQ(diagramFont().sizeValue, start);
    EXPECT_EQ(view->metrics().charHeight, m.charHeight);
    // The plain wheel leaves the font alone and scrolls down.
    int fontNow = diagramFont().sizeValue;
    QPoint before = view->scrollPosition();
    wheel(surface(), -1, Qt::NoModifier);
    EXPECT_EQ(diagramFont().sizeValue, fontNow);
    EXPECT_GT(view->scrollPosition().y(), before.y());
}

}  // namespace
}  // namespace dvx::test
