/*
 * Presents the canvas as a scrolling widget and leaves the work to a CanvasController it owns.
 * Commands and queries go mostly straight through to the controller, while Qt's events arrive in
 * the overridden handlers, where Escape, Delete and tooltips are dealt with before the rest is
 * passed on. Wire style, presentation and pen width live in the shared viewSettings(), so their
 * setters must call applyAppearance() for the controller to take them up. Hit tests work in canvas
 * coordinates, which toCanvas() derives from screen ones.
 */
#include "ui/canvas/level_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QScreen>
#include <QToolTip>
#include <cmath>

#include "model/shell_state.h"
#include "ui/canvas/canvas_tooltips.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "files/diagram_font.h"
#include "files/settings.h"
#include "files/settings_keys.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/clone.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

namespace {
// A function-local static is built at the first call, so a factory can be set even during the
// static initialisation of another source file.
DisplayContentFactory& contentFactory() {
    static DisplayContentFactory f;
    return f;
}
}  // namespace

void setDisplayContentFactory(DisplayContentFactory factory) { contentFactory() = std::move(factory); }
DisplayContentFactory displayContentFactory() { return contentFactory(); }

// The controller is created first because the later steps go through it, and the level is loaded
// last, once hooks and appearance are in place.
LevelView::LevelView(QWidget* parent) : QAbstractScrollArea(parent) {
    controller_ = std::make_unique<CanvasController>(this);
    // Without tracking, Qt sends move events only while a button is down, and an outline waiting
    // to be placed could not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    controller_->installHooks();
    controller_->applyAppearance();
    controller_->reloadLevel();
}

// The destructor's body runs before the members are destroyed, so the controller still exists
// while its hooks are taken out.
LevelView::~LevelView() { controller_->removeHooks(); }

void LevelView::reloadLevel() { controller_->reloadLevel(); }
void LevelView::showBlock(dvx::Node* block) { controller_->showBlock(block); }
void LevelView::hideBlock(dvx::Node* block) { controller_->hideBlock(block); }
// The block is ignored: both connector calls repaint the whole viewport, and the next paint reads
// the state afresh.
void LevelView::showCompoundConnectors(dvx::Node*) { viewport()->update(); }
void LevelView::hideCompoundConnectors(dvx::Node*) { viewport()->update(); }
void LevelView::applyScroll(const std::int32_t* scrollState) { controller_->applyStoredScroll(scrollState); }
void LevelView::resetScroll() { controller_->resetScroll(); }
void LevelView::afterCommand() { controller_->afterCommand(); }
// Has no step of its own for lost blocks; it is the same full reload as reloadLevel().
void LevelView::repositionLostBlocks() { controller_->reloadLevel(); }
void LevelView::invalidateBlock(dvx::Node* block) { controller_->invalidateBlock(block); }
dvx::Node* LevelView::beginPlacing(const dvx::BlockType* type) { return controller_->beginPlacing(type); }
void LevelView::beginPaste() { controller_->beginPaste(); }
dvx::Node* LevelView::beginPlacingCopy(dvx::Node* original) { return controller_->beginPlacingCopy(original); }
dvx::Node* LevelView::placeBlock(const dvx::BlockType* type, QPoint p) { return controller_->placeBlock(type, p); }
void LevelView::setTool(Tool tool) { controller_->setTool(tool); }
Tool LevelView::tool() const { return controller_->tool(); }
Gesture LevelView::gesture() const { return controller_->gesture(); }
void LevelView::cancelGesture() { controller_->cancelGesture(); }
void LevelView::setStraightWires(bool on) {
    viewSettings().straightWires = on;
    controller_->applyAppearance();
}
bool LevelView::straightWires() const { return viewSettings().straightWires; }
// Unlike the wire style and pen width setters, this one also writes its value to the settings, as
// 1 or 0.
void LevelView::setPresentationMode(bool on) {
    viewSettings().presentation = on;
    writeSettingInt(kViewKey, on ? 1 : 0);
    controller_->applyAppearance();
}
bool LevelView::presentationMode() const { return viewSettings().presentation; }
void LevelView::setWidePens(bool on) {
    viewSettings().widePens = on;
    controller_->applyAppearance();
}
bool LevelView::widePens() const { return viewSettings().widePens; }
bool LevelView::zoomIn() { return controller_->zoom(+1); }
bool LevelView::zoomOut() { return controller_->zoom(-1); }
bool LevelView::setZoomFactor(double factor) { return controller_->setZoom(factor); }
double LevelView::zoomFactor() const { return controller_->zoomFactor(); }
void LevelView::fitToWindow() { controller_->fitToWindow(); }
QRect LevelView::screenRect(const dvx::Node* block) const { return controller_->toScreen(blockRect(block)); }
// The controller converts rectangles, so the point travels as a 1 by 1 rectangle and its top left
// corner is the answer.
QPoint LevelView::toScreen(QPoint c) const { return controller_->toScreen(QRect(c, QSize(1, 1))).topLeft(); }
QPoint LevelView::toCanvas(QPoint s) const { return controller_->toModel(QPointF(s)); }
void LevelView::applyAppearance() { controller_->applyAppearance(); }
void LevelView::selectAll() { controller_->selectAll(); }
bool LevelView::alignSelection(Align how) { return controller_->alignSelection(how); }
bool LevelView::distributeSelection(Qt::Orientation along) { return controller_->distributeSelection(along); }
void LevelView::deselectAll() { controller_->deselectEverything(); }
dvx::Wart* LevelView::selectedWire() const { return controller_->selectedWire(); }
bool LevelView::applyToolTo(Tool tool, dvx::Node* block) { return controller_->applyToolTo(tool, block); }
DisplayFrame* LevelView::displayFrame(dvx::Node* block) const { return controller_->displayFrame(block); }
dvx::Node* LevelView::maximizedBlock() const { return controller_->maximizedBlock(); }
void LevelView::maximizeDisplay(dvx::Node* block) { controller_->maximizeDisplay(block); }
void LevelView::restoreDisplay() { controller_->restoreDisplay(); }
QMenu* LevelView::systemMenu(dvx::Node* block) { return controller_->systemMenu(block); }
QWidget* LevelView::surface() const { return viewport(); }
dvx::Node* LevelView::blockAt(QPoint p) const { return controller_->blockAt(p); }
dvx::Wart* LevelView::connectorAt(QPoint p) const { return controller_->connectorAt(p); }
QPoint LevelView::connectorTip(const dvx::Wart* w) const {
    // The ui:: is needed: inside the class the plain name finds this one-argument member, which
    // hides the free function.
    return ui::connectorTip(w, controller_->metrics(), controller_->frame());
}
QRect LevelView::connectorRect(const dvx::Wart* w) const {
    return connectorBox(w, controller_->metrics(), controller_->frame());
}
std::vector<QPoint> LevelView::wirePoints(const dvx::Wart* input) const {
    // The same call that the group drag paints its moving wires with, so callers get the points as
    // drawn in that drag.
    return controller_->routeNow(input);
}
const CanvasMetrics& LevelView::metrics() const { return controller_->metrics(); }
QPoint LevelView::scrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}
// Goes through the scroll bars, which clamp to their range: at 90 of 100, a dx of 30 stops at 100.
// A changed value comes back through scrollContentsBy(), which tells the controller.
void LevelView::scrollBy(int dx, int dy) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}
PaintOptions LevelView::paintOptions() const { return controller_->paintOptions(); }

void LevelView::paintEvent(QPaintEvent* e) { controller_->paint(e); }
// The order of the tests matters. Escape first ends a gesture or tool and returns, so the
// selection survives that press and a second Escape is needed to clear it.
void LevelView::keyPressEvent(QKeyEvent* e) {
    // Escape abandons the gesture in progress (a placement, a tool, a drag).
    if (e->key() == Qt::Key_Escape && (gesture() != Gesture::Idle || tool() != Tool::Pointer)) {
        cancelGesture();
        // The tool is asked again because the condition above also holds for a gesture under the
        // pointer tool, where there is nothing to reset.
        if (tool() != Tool::Pointer) setTool(Tool::Pointer);
        return;
    }
    // Del on a selected wire deletes it (the Edit menu's Clear, which Del
    // also calls, deletes selected blocks).
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && gesture() == Gesture::Idle &&
        controller_->deleteSelectedWire())
        return;
    // Escape with nothing in progress clears the selection.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        deselectAll();
        return;
    }
    // Reached also by Delete when no wire was deleted, so the key is not swallowed here.
    QAbstractScrollArea::keyPressEvent(e);
}
void LevelView::resizeEvent(QResizeEvent* e) {
    // The base class handles the event first, so the controller is told after it.
    QAbstractScrollArea::resizeEvent(e);
    controller_->resized();
}
// Replaces the base class's handling; moving the contents is up to the controller.
void LevelView::scrollContentsBy(int dx, int dy) { controller_->scrolled(dx, dy); }
// Events of the viewport pass here before the base class hands them to handlers such as
// paintEvent(). The controller comes second and the base class last, so an event for which the
// controller returns true goes no further.
bool LevelView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // Hit tests take canvas coordinates: the pointer through the zoom.
        const QString text = canvasToolTip(*this, toCanvas(help->pos()));
        // An empty text takes down a tip still showing from the place the pointer was over before.
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, viewport());
        // Consumed even without a text, so neither the controller nor the base class sees tooltip
        // events.
        return true;
    }
    if (controller_->viewportEvent(e)) return true;
    return QAbstractScrollArea::viewportEvent(e);
}

}  // namespace dvx::ui
