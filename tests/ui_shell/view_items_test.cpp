// The View menu's zoom, block-parameter and straight-wire items, the rule
// that greys an item nothing handles, "Printer & System Config...", and
// the frame's keys on the canvas (Enter clicks where the pointer is, the
// arrow keys move the pointer).
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>

#include "app/command_table.h"
#include "model/catalogue/catalogue.h"
#include "model/blocks.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/util/command_numbers.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

int widthOf(const Node* b) { return b->rect.right - b->rect.left; }

QPoint centreOf(const Node* b) { return QPoint((b->rect.left + b->rect.right) / 2, (b->rect.top + b->rect.bottom) / 2); }

// The key event a held key sends again and again.
void sendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(to, &e);
}

TEST_F(WindowTest, BlockParametersItemIsThePreferenceSwitch) {
    ui::LevelView* view = window->diagramArea()->levelView();
    Node* pow = view->placeBlock(findBlockType("pow"), QPoint(60, 60));
    ASSERT_NE(pow, nullptr);
    const int plain = widthOf(pow);
    trigger(ui::kCmdViewParameters);
    EXPECT_TRUE(item(ui::kCmdViewParameters)->isChecked());
    EXPECT_TRUE(ui::viewSettings().has(ui::kPrefViewBlockParameters));
    // Stored with the other switches: the defaults (0x23) and bit 4.
    EXPECT_EQ(setting("stateFlags"), "33");
    // "pow(2)" is wider than "pow".
    EXPECT_GT(widthOf(pow), plain);
    trigger(ui::kCmdViewParameters);
    EXPECT_FALSE(item(ui::kCmdViewParameters)->isChecked());
    EXPECT_EQ(setting("stateFlags"), "23");
    EXPECT_EQ(widthOf(pow), plain);
}

// The zoom items magnify the view a step at a time down to a quarter; the
// diagram's font and cell stay. Fit to Window shows every block.
TEST_F(WindowTest, ZoomItemsStepTheViewAndFitToWindowShowsEveryBlock) {
    ui::LevelView* view = window->diagramArea()->levelView();
    const int size = diagramFont().sizeValue;
    const int cell = view->metrics().charHeight;
    trigger(kCmdZoomIn);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.1);
    EXPECT_EQ(diagramFont().sizeValue, size);
    EXPECT_EQ(view->metrics().charHeight, cell);
    trigger(kCmdZoomOff);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    for (int i = 0; i < 10; ++i) trigger(kCmdZoomOff);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.25);
    EXPECT_EQ(diagramFont().sizeValue, size);
    // Two blocks far apart: after Fit to Window both lie inside the canvas.
    Node* a = view->placeBlock(findBlockType("gain"), QPoint(40, 40));
    Node* b = view->placeBlock(findBlockType("gain"), QPoint(1800, 1400));
    ASSERT_TRUE(a && b);
    trigger(ui::kCmdFitToWindow);
    const QRect shown = view->surface()->rect();
    EXPECT_TRUE(shown.contains(view->screenRect(a))) << view->zoomFactor();
    EXPECT_TRUE(shown.contains(view->screenRect(b))) << view->zoomFactor();
    EXPECT_LT(view->zoomFactor(), 1.0);
}

// Edit > Align & Distribute and Select All from the window: three blocks
// selected with Select All line up on their top edges.
TEST_F(WindowTest, SelectAllThenAlignTopLinesTheBlocksUp) {
    ui::LevelView* view = window->diagramArea()->levelView();
    Node* a = view->placeBlock(findBlockType("gain"), QPoint(40, 60));
    Node* b = view->placeBlock(findBlockType("const"), QPoint(200, 140));
    Node* c = view->placeBlock(findBlockType("gain"), QPoint(360, 90));
    ASSERT_TRUE(a && b && c);
    trigger(ui::kCmdSelectAll);
    EXPECT_EQ(selectionSize(), 3);
    trigger(ui::kCmdAlignTop);
    for (Node* n : {a, b, c}) EXPECT_EQ(n->rect.top, 60);
    trigger(ui::kCmdSpaceHorizontally);
    EXPECT_EQ(a->rect.left, 40);
    EXPECT_EQ(c->rect.left, 360);
    EXPECT_LE(std::abs((b->rect.left - a->rect.right) - (c->rect.left - b->rect.right)), 1);
}

TEST_F(WindowTest, StraightWiresItemCarriesItsCheckMark) {
    trigger(ui::kCmdStraightWires);
    EXPECT_TRUE(item(ui::kCmdStraightWires)->isChecked());
    EXPECT_TRUE(window->diagramArea()->straightWires());
    trigger(ui::kCmdStraightWires);
    EXPECT_FALSE(item(ui::kCmdStraightWires)->isChecked());
    EXPECT_FALSE(ui::viewSettings().straightWires);
}

// An item whose command nobody handles is greyed, and comes back when an
// operation is registered for it.
TEST_F(WindowTest, ItemWithoutAnOperationIsGreyed) {
    for (int command : {int(kCmdAbout), int(ui::kCmdSnapStatesItem), int(ui::kCmdRepaint)}) {
        ASSERT_TRUE(commandRegistered(command)) << command;
        EXPECT_TRUE(item(command)->isEnabled()) << command;
        unregisterCommand(command);
        window->refreshMenus();
        EXPECT_FALSE(item(command)->isEnabled()) << command;
        int ran = 0;
        registerCommand(command, [&ran] { ++ran; });
        window->refreshMenus();
        EXPECT_TRUE(item(command)->isEnabled()) << command;
        trigger(command);
        EXPECT_EQ(ran, 1) << command;
    }
}

TEST_F(WindowTest, EnterClicksWherePointerIsAndArrowsMoveIt) {
    ui::LevelView* view = window->diagramArea()->levelView();
    Node* gain = view->placeBlock(findBlockType("gain"), QPoint(80, 80));
    ASSERT_NE(gain, nullptr);
    deselectAll();
    QWidget* surface = view->surface();
    const QPoint at = centreOf(gain);
    ASSERT_EQ(view->blockAt(at), gain);
    view->setFocus();
    QCursor::setPos(surface->mapToGlobal(at));
    QCoreApplication::processEvents();
    ASSERT_EQ(QCursor::pos(), surface->mapToGlobal(at));

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Shift+Enter: a shift click, which selects the block.
    sendKey(focus, QEvent::KeyPress, Qt::Key_Return, false, Qt::ShiftModifier);
    sendKey(focus, QEvent::KeyRelease, Qt::Key_Return, false, Qt::ShiftModifier);
    EXPECT_TRUE(isSelected(gain));
    deselectAll();
    // Enter alone: the press takes the block, the release puts it down.
    sendKey(focus, QEvent::KeyPress, Qt::Key_Return, false);
    EXPECT_EQ(view->gesture(), ui::Gesture::BlockDrag);
    sendKey(focus, QEvent::KeyRelease, Qt::Key_Return, false);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);

    const QPoint start = QCursor::pos();
    sendKey(focus, QEvent::KeyPress, Qt::Key_Right, false);
    EXPECT_EQ(QCursor::pos(), start + QPoint(1, 0));
    sendKey(focus, QEvent::KeyPress, Qt::Key_Down, true);   // held: 4 pixels a repeat
    sendKey(focus, QEvent::KeyPress, Qt::Key_Down, true);
    EXPECT_EQ(QCursor::pos(), start + QPoint(1, 8));
    sendKey(focus, QEvent::KeyPress, Qt::Key_Left, false);
    sendKey(focus, QEvent::KeyPress, Qt::Key_Up, false);
    EXPECT_EQ(QCursor::pos(), start + QPoint(0, 7));

    // A text field keeps its own keys.
    auto* field = new QLineEdit("abc", window.get());
    field->show();
    field->setFocus();
    field->setCursorPosition(3);
    const QPoint before = QCursor::pos();
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(QCursor::pos(), before);
    delete field;
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// The Edit menu's control-connector and dissolve tools: the item is
// checked while its tool is armed, and a click on a block applies it.
TEST_F(WindowTest, ControlConnectorAndDissolveToolsFromTheEditMenu) {
    ui::LevelView* view = window->diagramArea()->levelView();
    QWidget* surface = view->surface();
    Node* gain = view->placeBlock(findBlockType("gain"), QPoint(80, 200));
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(gain->control, nullptr);
    trigger(ui::kCmdToggleControl);
    EXPECT_TRUE(item(ui::kCmdToggleControl)->isChecked());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, centreOf(gain));
    EXPECT_NE(gain->control, nullptr);
    EXPECT_EQ(item(ui::kCmdToggleControl)->isChecked(), view->tool() == ui::Tool::ToggleControl);
    // Choosing the armed tool again puts it away.
    if (view->tool() == ui::Tool::Pointer) trigger(ui::kCmdToggleControl);
    ASSERT_EQ(view->tool(), ui::Tool::ToggleControl);
    trigger(ui::kCmdToggleControl);
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
    EXPECT_FALSE(item(ui::kCmdToggleControl)->isChecked());

    setDiagramModified(false);
    ASSERT_TRUE(openDiagramFile(example("compound_model.dvx")));
    window->commandDone();
    Node* compound = blockById(2);
    ASSERT_EQ(compound->kind, kKindCompound);
    const int topBefore = currentMemberList()->curSize;
    trigger(ui::kCmdDissolveTool);
    EXPECT_TRUE(item(ui::kCmdDissolveTool)->isChecked());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, centreOf(compound));
    // The compound's three members now stand at the top level, the compound is gone.
    EXPECT_EQ(currentMemberList()->curSize, topBefore - 1 + 3);
    // The tool stays for further clicks; a click on no block ends it.
    EXPECT_TRUE(item(ui::kCmdDissolveTool)->isChecked());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
    EXPECT_FALSE(item(ui::kCmdDissolveTool)->isChecked());
}

}  // namespace
}  // namespace dvx::test
