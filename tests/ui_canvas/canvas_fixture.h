// A level view on an empty diagram, and helpers that act as the user does:
// pointer presses, moves and releases on the canvas surface.
#pragma once

#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/catalogue.h"
#include "files/diagram_font.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/edit_menu.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "support/scripted_host.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/level_view.h"
#include "ui/canvas/view_settings.h"

namespace dvx::test {

inline Wart* inPort(Node* b, int port) { return static_cast<Wart*>(b->inputs.items[port - 1]); }
inline Wart* outPort(Node* b, int port) { return static_cast<Wart*>(b->outputs.items[port - 1]); }

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        resetMainView();
        ui::resetViewSettings();
        ui::currentUserColours() = ui::defaultUserColours();
        installView(&canvasView);
        resetDiagramFont();
        view = std::make_unique<ui::LevelView>();
        canvasView.setLevelView(view.get());
        view->resize(900, 650);
        view->show();
        view->reloadLevel();
        QCoreApplication::processEvents();
        m = view->metrics();
    }
    void TearDown() override {
        canvasView.setLevelView(nullptr);
        view.reset();
        installView(nullptr);
        resetCoreForTests();
    }

    QWidget* surface() const { return view->surface(); }
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(surface(), b, mods, p);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(surface(), b, mods, p);
    }
    void move(QPoint p) { QTest::mouseMove(surface(), p); }
    void click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(p, mods);
        release(p, mods);
    }
    void rightClick(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(p, mods, Qt::RightButton);
        release(p, mods, Qt::RightButton);
    }
    void doubleClick(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(p, mods);
        release(p, mods);
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), surface()->mapToGlobal(QPointF(p)),
                      Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(surface(), &e);
        release(p, mods);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(from, mods);
        move((from + to) / 2);
        move(to);
        release(to, mods);
    }
    // A drag delivered as the window system does: the press goes to the
    // widget under the pointer (a display frame, a comment, the canvas),
    // moves and the release to the widget holding the pointer (the one
    // that grabbed it, else the one pressed).
    QWidget* widgetAt(QPoint p) const {
        QWidget* w = surface()->childAt(p);
        return w ? w : surface();
    }
    void sendPointer(QWidget* pressed, QEvent::Type type, QPoint at) {
        QWidget* to = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : pressed;
        QPoint local = to->mapFrom(surface()->window(), surface()->mapTo(surface()->window(), at));
        if (type == QEvent::MouseButtonPress) QTest::mousePress(to, Qt::LeftButton, {}, local);
        else if (type == QEvent::MouseMove) QTest::mouseMove(to, local);
        else QTest::mouseRelease(to, Qt::LeftButton, {}, local);
    }
    void windowDrag(QPoint from, QPoint to, const std::function<void()>& during = {}) {
        QWidget* pressed = widgetAt(from);
        sendPointer(pressed, QEvent::MouseButtonPress, from);
        sendPointer(pressed, QEvent::MouseMove, (from + to) / 2);
        sendPointer(pressed, QEvent::MouseMove, to);
        if (during) during();
        sendPointer(pressed, QEvent::MouseButtonRelease, to);
    }
    // Blocks menu choice, then a click where the block goes.
    Node* place(const char* type, QPoint at) {
        Node* b = view->beginPlacing(findBlockType(type));
        EXPECT_NE(b, nullptr) << type;
        move(at);
        click(at);
        return b;
    }
    QPoint centre(const Wart* w) const { return view->connectorRect(w).center(); }
    QPoint tip(const Wart* w) const { return view->connectorTip(w); }
    // A point inside the block's body, away from its connectors.
    QPoint bodyPoint(const Node* b) const {
        QRect r = ui::blockRect(b);
        return QPoint(r.left() + r.width() / 2, r.top() + 1);
    }
    void wireByDrag(Node* from, int outP, Node* to, int inP) {
        drag(centre(outPort(from, outP)), centre(inPort(to, inP)));
    }
    static int memberCount() { return currentMemberList() ? currentMemberList()->curSize : 0; }

    // The window's view as far as the canvas goes; a new compound gets its
    // name without asking.
    struct TestView : ui::CanvasView {
        bool askCompoundName(Node*) override { return true; }
    };
    TestView canvasView;
    std::unique_ptr<ui::LevelView> view;
    ui::CanvasMetrics m;
};

}  // namespace dvx::test
