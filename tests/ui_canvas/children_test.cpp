// The child widgets of the canvas: display frames (maximize, restore,
// close), the comment editor and the slider's scroll bar.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <memory>
#include <vector>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <cstdio>
#include <QScrollBar>
#include <QToolButton>

#include "blocks/plot_record.h"
#include "canvas_fixture.h"
#include "model/names.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/edit.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/slider_bar.h"

namespace dvx::test {
namespace {

using ChildrenTest = CanvasTest;

TEST_F(ChildrenTest, DisplayFrameSitsOnTheBlockRightOfItsConnectorColumn) {
    Node* p = place("plot", {100, 80});
    ui::DisplayFrame* f = view->displayFrame(p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->geometry(), ui::blockRect(p));
    EXPECT_EQ(f->caption().toStdString(), "Plot");
    // The connector column stays free for the canvas to paint.
    QWidget* window = f->findChildren<QFrame*>().value(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry().left(), 2 * m.charWidth);
}

// A display's caption stayed "Plot" whatever its title: the caption bar
// shows a plot's or strip chart's title when it has one (also after the
// diagram is saved and opened again) and a meter's block name.
TEST_F(ChildrenTest, CaptionIsTheTitleWhenThereIsOne) {
    struct Case {
        const char* type;
        const char* title;
        const char* caption;
    };
    const Case cases[] = {{"plot", "Tank level", "Tank level"}, {"plot", "", "Plot"},
                          {"stripChart", "Flow history", "Flow history"}, {"stripChart", "", "Strip Chart"},
                          {"meter", "Pressure gauge", "Pressure gauge"}};
    auto shown = [&](Node* b) {
        ui::DisplayFrame* f = view->displayFrame(b);
        EXPECT_NE(f, nullptr);
        QLabel* label = f ? f->findChild<QLabel*>() : nullptr;
        return label ? label->text().toStdString() : std::string("(no caption)");
    };
    // On a real X server a repaint reaches a display only once its window
    // is exposed: the caption is looked at after the server has delivered
    // the paint (the offscreen platform paints at once).
    auto shownOnceDrawn = [&](Node* b, const std::string& want) {
        QElapsedTimer waited;
        waited.start();
        while (shown(b) != want && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return shown(b);
    };
    // A file of this run's own: the same tests run at once on the offscreen
    // platform and on a real X server.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        clearDiagram();
        view->reloadLevel();
        Node* b = place(c.type, {100, 80});
        if (PlotRecord* r = plotRecord(b)) std::snprintf(r->title, sizeof r->title, "%s", c.title);
        else setBlockName(b, c.title);
        // The setup dialog's OK repaints the display (a stand-in content
        // here: the canvas tests have no display widgets).
        ui::DisplayFrame* f = view->displayFrame(b);
        ASSERT_NE(f, nullptr);
        auto* content = new QWidget;
        f->setContent(content);
        content->repaint();
        EXPECT_EQ(shownOnceDrawn(b, c.caption), c.caption) << c.type << " '" << c.title << "'";

        std::string saved = folder.filePath("canvas_caption_test.dvx").toStdString();
        ASSERT_TRUE(saveDiagram(saved.c_str()));
        clearDiagram();
        ASSERT_EQ(loadDiagram(saved.c_str(), false), 1);
        std::remove(saved.c_str());
        view->reloadLevel();
        QCoreApplication::processEvents();
        Node* back = static_cast<Node*>(globalNodes().items[globalNodes().curSize - 1]);
        EXPECT_EQ(shownOnceDrawn(back, c.caption), c.caption) << c.type << " '" << c.title << "' reopened";
    }
}

TEST_F(ChildrenTest, MaximizeFillsTheCanvasAndRestoreGivesTheSizeBack) {
    Node* p = place("plot", {100, 80});
    Node* g = place("gain", {500, 400});
    QRect before = ui::blockRect(p);
    view->maximizeDisplay(p);
    EXPECT_EQ(view->maximizedBlock(), p);
    EXPECT_EQ(view->displayFrame(p)->geometry(), view->surface()->rect());
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    view->restoreDisplay();
    EXPECT_EQ(view->maximizedBlock(), nullptr);
    EXPECT_EQ(ui::blockRect(p), before);
    EXPECT_EQ(view->displayFrame(p)->geometry(), before);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view->blockAt(bodyPoint(g)), g);
}

TEST_F(ChildrenTest, CloseButtonDeletesTheDisplayBlock) {
    Node* p = place("plot", {100, 80});
    place("gain", {500, 400});
    ui::DisplayFrame* f = view->displayFrame(p);
    QToolButton* close = nullptr;
    for (QToolButton* b : f->findChildren<QToolButton*>())
        if (b->toolTip() == "Close") close = b;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(memberCount(), 1);
    EXPECT_EQ(view->displayFrame(p), nullptr);
}

QToolButton* frameButton(ui::DisplayFrame* f, const QString& tip) {
    for (QToolButton* b : f->findChildren<QToolButton*>())
        if (b->toolTip() == tip) return b;
    return nullptr;
}

QStringList entries(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Minimize, like Restore, ends the maximized state; on a frame that is not
// maximized it changes nothing.
TEST_F(ChildrenTest, MinimizeButtonEndsTheMaximizedState) {
    Node* p = place("plot", {100, 80});
    Node* g = place("gain", {500, 400});
    const QRect before = ui::blockRect(p);
    ui::DisplayFrame* f = view->displayFrame(p);
    QToolButton* minimize = frameButton(f, "Minimize");
    ASSERT_NE(minimize, nullptr);
    QTest::mouseClick(minimize, Qt::LeftButton);
    EXPECT_EQ(view->maximizedBlock(), nullptr);
    EXPECT_EQ(f->geometry(), before);
    view->maximizeDisplay(p);
    ASSERT_EQ(view->maximizedBlock(), p);
    QTest::mouseClick(minimize, Qt::LeftButton);
    EXPECT_EQ(view->maximizedBlock(), nullptr);
    EXPECT_FALSE(f->maximized());
    EXPECT_EQ(f->geometry(), before);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view->blockAt(bodyPoint(g)), g);
}

// The system menus: a display block's has the window entries and "&Print";
// a comment's has Close and "&Print". Print asks for that block alone.
TEST_F(ChildrenTest, SystemMenusOfDisplaysAndCommentsPrintTheirBlock) {
    Node* p = place("plot", {100, 80});
    Node* s = place("stripChart", {100, 300});
    Node* c = place("comment", {500, 80});
    Node* g = place("gain", {500, 400});
    std::vector<Node*> printed;
    QObject::connect(view.get(), &ui::LevelView::displayPrintRequested, [&](Node* b) { printed.push_back(b); });

    std::unique_ptr<QMenu> plotMenu(view->systemMenu(p));
    ASSERT_NE(plotMenu, nullptr);
    EXPECT_EQ(entries(plotMenu.get()), QStringList({"&Restore", "Mi&nimize", "Ma&ximize", "&Close", "&Print"}));
    EXPECT_FALSE(entry(plotMenu.get(), "&Restore")->isEnabled());
    std::unique_ptr<QMenu> stripMenu(view->systemMenu(s));
    ASSERT_NE(stripMenu, nullptr);
    EXPECT_EQ(entry(stripMenu.get(), "Ma&ximize"), nullptr);
    std::unique_ptr<QMenu> commentMenu(view->systemMenu(c));
    ASSERT_NE(commentMenu, nullptr);
    EXPECT_EQ(entries(commentMenu.get()), QStringList({"&Close", "&Print"}));
    EXPECT_EQ(view->systemMenu(g), nullptr);

    entry(commentMenu.get(), "&Print")->trigger();
    entry(plotMenu.get(), "&Print")->trigger();
    EXPECT_EQ(printed, (std::vector<Node*>{c, p}));

    // Maximize and Minimize from the menu.
    entry(plotMenu.get(), "Ma&ximize")->trigger();
    EXPECT_EQ(view->maximizedBlock(), p);
    std::unique_ptr<QMenu> maximizedMenu(view->systemMenu(p));
    EXPECT_TRUE(entry(maximizedMenu.get(), "&Restore")->isEnabled());
    entry(maximizedMenu.get(), "Mi&nimize")->trigger();
    EXPECT_EQ(view->maximizedBlock(), nullptr);

    // Close deletes the comment.
    const int before = memberCount();
    entry(commentMenu.get(), "&Close")->trigger();
    EXPECT_EQ(memberCount(), before - 1);
    EXPECT_EQ(view->surface()->findChild<QPlainTextEdit*>(), nullptr);
}

// Alt+Space on the comment's editor pops its system menu up.
TEST_F(ChildrenTest, AltSpaceOnACommentPopsUpItsSystemMenu) {
    Node* c = place("comment", {100, 80});
    rightClick(bodyPoint(c));
    ASSERT_TRUE(c->flags & kNodeExploded);
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(e, nullptr);
    view->window()->activateWindow();
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Space, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(entry(menu, "&Print"), nullptr);
    menu->close();
    QCoreApplication::processEvents();
}

TEST_F(ChildrenTest, StripChartFrameHasNoMaximizeButton) {
    Node* s = place("stripChart", {100, 80});
    ui::DisplayFrame* f = view->displayFrame(s);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->caption().toStdString(), "Strip Chart");
    for (QToolButton* b : f->findChildren<QToolButton*>()) EXPECT_NE(b->toolTip(), "Maximize");
}

TEST_F(ChildrenTest, CommentTextTypedInEditModeGoesIntoTheBlock) {
    Node* c = place("comment", {100, 80});
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isReadOnly());
    rightClick(bodyPoint(c));
    EXPECT_TRUE(c->flags & kNodeExploded);
    EXPECT_FALSE(e->isReadOnly());
    QTest::keyClicks(e, "Tank model");
    EXPECT_STREQ(c->name, "Tank model");
    // Out of edit mode the comment is dragged like any block.
    QPoint at = bodyPoint(c);
    rightClick(at);
    EXPECT_FALSE(c->flags & kNodeExploded);
    drag(at, at + QPoint(60, 40));
    EXPECT_EQ(c->rect.left, 160);
}

// In edit mode the editor lies over the comment and gets the presses: its
// right button leaves edit mode (no editor menu), and the focus returns to
// the canvas.
TEST_F(ChildrenTest, RightButtonOnTheEditorLeavesEditMode) {
    Node* c = place("comment", {100, 80});
    QPoint at = bodyPoint(c) + QPoint(0, 10);
    auto userRightClick = [&](QPoint p) {
        QWidget* w = widgetAt(p);
        QPoint local = w->mapFrom(surface(), p);
        QTest::mousePress(w, Qt::RightButton, {}, local);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, w->mapToGlobal(local));
        bool consumed = !QApplication::sendEvent(w, &menu) || menu.isAccepted();
        QTest::mouseRelease(w, Qt::RightButton, {}, local);
        return consumed;
    };
    userRightClick(at);
    ASSERT_TRUE(c->flags & kNodeExploded);
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(widgetAt(at), surface());   // the editor is under the pointer now
    QTest::keyClicks(e, "Level");
    userRightClick(at);
    EXPECT_FALSE(c->flags & kNodeExploded);
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_STREQ(c->name, "Level");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The editor lets the pointer through again: the comment drags.
    EXPECT_EQ(widgetAt(at), surface());
    drag(at, at + QPoint(60, 40));
    EXPECT_EQ(c->rect.left, 160);
}

// Zooming magnifies a comment with the rest of the view: its editor covers
// the block's place on the screen and shows the diagram font magnified,
// while the diagram's own font stays.
TEST_F(ChildrenTest, CommentEditorFollowsTheZoom) {
    Node* c = place("comment", {100, 80});
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(e, nullptr);
    const int before = QFontInfo(e->font()).pixelSize();
    const int stored = diagramFont().sizeValue;
    ASSERT_TRUE(view->zoomIn());
    ASSERT_TRUE(view->zoomIn());
    EXPECT_GT(QFontInfo(e->font()).pixelSize(), before);
    EXPECT_EQ(QFontInfo(e->font()).pixelSize(),
              QFontInfo(ui::diagramQFont(view->metrics().dpiY, view->zoomFactor())).pixelSize());
    EXPECT_EQ(diagramFont().sizeValue, stored);
    EXPECT_EQ(e->geometry(), view->screenRect(c));
}

// The slider: position from the kept value, value from a position.
TEST_F(ChildrenTest, SliderBarSetsTheValueBetweenItsBounds) {
    Node* s = place("slider", {100, 80});
    ui::SliderBar* bar = view->surface()->findChild<ui::SliderBar*>();
    ASSERT_NE(bar, nullptr);
    // Defaults: value 0 between -100 and 100 -> position 500.
    EXPECT_EQ(bar->value(), 500);
    struct Case {
        int position;
        double value;
    };
    const Case cases[] = {{750, 50.0}, {1000, 100.0}, {0, -100.0}, {505, 1.0}};
    for (const Case& c : cases) {
        bar->setValue(c.position);
        EXPECT_DOUBLE_EQ(s->params[0], c.value) << c.position;
        EXPECT_DOUBLE_EQ(s->params[3], c.value) << c.position;
    }
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->value(), 495);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 595);
    // The bar runs across the body at the bottom of the block.
    QRect r = ui::blockRect(s);
    EXPECT_EQ(bar->geometry().bottom(), r.top() + r.height() - 1);
    EXPECT_EQ(bar->geometry().right(), r.left() + r.width() - 2 * m.charWidth - 1);
}

TEST_F(ChildrenTest, SliderValueTinyAgainstItsLowerBoundBecomesZero) {
    Node* s = place("slider", {100, 80});
    s->params[1] = 1e20;  // upper
    s->params[2] = -1e20; // lower
    EXPECT_EQ(ui::SliderBar::valueFor(s, 500), 0.0);
    EXPECT_DOUBLE_EQ(ui::SliderBar::valueFor(s, 750), 0.5e20);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// A comment's whole text travels in its "C=" record (the text record "n="
// holds 64 characters only).
TEST_F(ChildrenTest, CommentTextIsSavedAndReadBackWhole) {
    Node* c = place("comment", {100, 80});
    rightClick(bodyPoint(c));
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(e, nullptr);
    std::string text(200, 'x');
    text += "\nsecond line with \"quotes\"";
    QTest::keyClicks(e, QString::fromStdString(std::string(200, 'x')));
    e->appendPlainText("second line with \"quotes\"");
    EXPECT_EQ(std::string(c->name), text);
    // A file of this process's own: the same tests run at once on the
    // offscreen platform and on a real X server.
    std::string saved = (QDir::tempPath() + "/canvas_comment_test-" + QString::number(QCoreApplication::applicationPid()) + ".dvx")
                            .toStdString();
    ASSERT_TRUE(saveDiagram(saved.c_str()));
    clearDiagram();
    ASSERT_EQ(loadDiagram(saved.c_str(), false), 1);
    std::remove(saved.c_str());
    ASSERT_EQ(blockCount(), 1);
    Node* back = static_cast<Node*>(globalNodes().items[0]);
    EXPECT_EQ(back->kind, kKindComment);
    EXPECT_EQ(std::string(back->name), text);
    view->reloadLevel();
    EXPECT_EQ(view->surface()->findChild<QPlainTextEdit*>()->toPlainText().toStdString(), text);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

TEST_F(ChildrenTest, SizingBorderResizesTheBlockDownToTheSmallestFrame) {
    Node* p = place("plot", {100, 80});
    ui::DisplayFrame* f = view->displayFrame(p);
    QPoint corner(f->width() - 2, f->height() - 2);
    QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseMove(f, corner + QPoint(40, 30));
    QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, corner + QPoint(40, 30));
    EXPECT_EQ(p->rect.right - p->rect.left, 2 * m.charWidth + 176 + 40);
    EXPECT_EQ(p->rect.bottom - p->rect.top, 9 * m.charHeight + 30);
    corner = QPoint(f->width() - 2, f->height() - 2);
    QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseMove(f, QPoint(1, 1));
    QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(p->rect.right - p->rect.left, 2 * m.charWidth + 110);
    EXPECT_EQ(p->rect.bottom - p->rect.top, 4 * m.charHeight);
    // The connectors follow the new height.
    int pitch = (p->rect.bottom - p->rect.top) / 4;
    EXPECT_EQ(view->connectorRect(inPort(p, 2)).top() - p->rect.top, pitch / 2 + pitch - m.charHeight / 2);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

TEST_F(ChildrenTest, ToolClickOnADisplayFrameAppliesTheTool) {
    Node* p = place("plot", {100, 80});
    view->setTool(ui::Tool::RemoveInput);
    ui::DisplayFrame* f = view->displayFrame(p);
    QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(f->width() / 2, f->height() / 2));
    EXPECT_EQ(p->inputs.curSize, 3);
    EXPECT_EQ(view->gesture(), ui::Gesture::ToolPick);
    view->setTool(ui::Tool::Pointer);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

TEST_F(ChildrenTest, DraggingADisplayByItsCaptionMovesTheBlock) {
    Node* p = place("plot", {100, 80});
    ui::DisplayFrame* f = view->displayFrame(p);
    QLabel* caption = f->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    QPoint onCaption = caption->rect().center();
    QPoint start = view->surface()->mapFromGlobal(caption->mapToGlobal(onCaption));
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, onCaption);
    EXPECT_EQ(view->gesture(), ui::Gesture::BlockDrag);
    move(start + QPoint(70, 50));
    release(start + QPoint(70, 50));
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(p->rect.left, 170);
    EXPECT_EQ(p->rect.top, 130);
    EXPECT_EQ(f->geometry().topLeft(), QPoint(170, 130));
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// New deletes every block; the canvas must not touch the old blocks'
// widgets' blocks when it is resized or scrolled before it is reloaded.
TEST_F(ChildrenTest, ResizeAndScrollAfterNewForgetTheOldChildren) {
    place("plot", {100, 80});
    place("comment", {400, 80});
    place("slider", {400, 300});
    clearDiagram();
    view->resize(700, 500);
    QCoreApplication::processEvents();
    view->scrollBy(30, 30);
    EXPECT_EQ(view->displayFrame(nullptr), nullptr);
    EXPECT_EQ(view->surface()->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_EQ(view->surface()->findChild<ui::SliderBar*>(), nullptr);
    view->reloadLevel();
    EXPECT_EQ(memberCount(), 0);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Display frames and comment editors are child windows over their blocks:
// a selected one shows it too (its caption or its editor inverted), and
// shows it no more once deselected.
TEST_F(ChildrenTest, SelectedDisplaysAndCommentsShowTheirSelection) {
    Node* plot = place("plot", {300, 60});
    Node* comment = place("comment", {40, 300});
    ui::DisplayFrame* f = view->displayFrame(plot);
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(e, nullptr);
    QWidget* caption = f->findChild<QWidget*>("displayCaption");
    ASSERT_NE(caption, nullptr);
    auto captionColour = [&] {
        QImage img = caption->grab().toImage();
        return QColor(img.pixel(img.width() / 2, img.height() - 2));
    };
    auto editorColour = [&] {
        QImage img = e->viewport()->grab().toImage();
        return QColor(img.pixel(img.width() - 3, img.height() - 3));
    };
    const QColor captionPlain = captionColour(), editorPlain = editorColour();
    EXPECT_EQ(captionPlain, QColor(0, 0, 128));
    EXPECT_EQ(editorPlain, QColor(255, 255, 255));
    // Rubber band round both, as the user draws it.
    windowDrag({10, 20}, {700, 500});
    ASSERT_TRUE(isSelected(plot));
    ASSERT_TRUE(isSelected(comment));
    EXPECT_TRUE(f->selected());
    EXPECT_EQ(captionColour(), QColor(255, 255, 127));
    EXPECT_EQ(editorColour(), QColor(0, 0, 0));
    // A band over empty canvas clears the selection, and the marks go.
    windowDrag({700, 550}, {750, 600});
    EXPECT_FALSE(isSelected(plot));
    EXPECT_EQ(captionColour(), captionPlain);
    EXPECT_EQ(editorColour(), editorPlain);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// A comment's bottom-right corner is its sizing border: dragging it makes
// the comment (and its editor) larger or smaller, down to 50 pixels by two
// lines; a drag anywhere else moves it.
TEST_F(ChildrenTest, CommentCornerResizesTheComment) {
    Node* c = place("comment", {100, 80});
    QPlainTextEdit* e = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(e, nullptr);
    const QRect start = ui::blockRect(c);
    const QPoint corner = start.topLeft() + QPoint(start.width() - 3, start.height() - 3);
    windowDrag(corner, corner + QPoint(80, 50));
    QRect grown = ui::blockRect(c);
    EXPECT_EQ(grown.topLeft(), start.topLeft());
    EXPECT_EQ(grown.size(), start.size() + QSize(80, 50));
    EXPECT_EQ(e->geometry(), grown);
    EXPECT_TRUE(diagramModified());
    // Far past the smallest size.
    const QPoint corner2 = grown.topLeft() + QPoint(grown.width() - 3, grown.height() - 3);
    windowDrag(corner2, grown.topLeft());
    EXPECT_EQ(ui::blockRect(c).size(), QSize(50, 2 * m.charHeight));
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The middle still moves it, keeping the size.
    QPoint at = bodyPoint(c);
    windowDrag(at, at + QPoint(30, 20));
    EXPECT_EQ(ui::blockRect(c).topLeft(), start.topLeft() + QPoint(30, 20));
    EXPECT_EQ(ui::blockRect(c).size(), QSize(50, 2 * m.charHeight));
}

}  // namespace
}  // namespace dvx::test
