// The canvas controller: hooks, appearance (metrics, resources, zoom), the
// level shown, hit tests and the tools.
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <cmath>
#include <unordered_set>

#include "model/shell_state.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/run_control.h"
#include "files/diagram_font.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/clone.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/util/host.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/tool_cursors.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

// Keeps the canvas in step with the model: it measures the diagram font, sizes the blocks,
// converts between screen and model coordinates, and turns clicks into tool edits. Blocks are
// stored in unzoomed units; zoom_ enters only when something is drawn, placed or hit. A change of
// level goes through levelSwitched to reloadLevel, which rebuilds the child widgets, while
// afterCommand settles for a sync if the level is the same. Metrics come first in each of these
// paths, because block sizes depend on them and widget places depend on block sizes.
CanvasController* activeController = nullptr;

// Passes presses, context menu requests and moves on child widgets to the controller. The
// controller's answer becomes the filter's result: true eats the event, false lets the child
// handle it as usual.
class ChildPressFilter : public QObject {
public:
    ChildPressFilter(CanvasController* c, QObject* parent) : QObject(parent), controller_(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            return controller_->childPress(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
        if (e->type() == QEvent::ContextMenu && watched->isWidgetType())
            return controller_->childContextMenu(static_cast<QWidget*>(watched));
        if (e->type() == QEvent::MouseMove && watched->isWidgetType())
            return controller_->childMove(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
        return false;
    }

private:
    CanvasController* controller_;
};

}  // namespace

CanvasController::CanvasController(LevelView* view) : view_(view) {
    // The filter belongs to the view as its QObject parent, so the controller does not delete it.
    childFilter_ = new ChildPressFilter(this, view);
}

// The event may come from a widget deep inside a child, so the search climbs the parents until one
// is found in children_. Reaching the viewport means that no block owns the widget.
Node* CanvasController::childOwner(const QWidget* child) const {
    for (const QWidget* w = child; w && w != view_->viewport(); w = w->parentWidget())
        for (const auto& [b, c] : children_)
            if (c == w) return const_cast<Node*>(b);
    return nullptr;
}

bool CanvasController::childContextMenu(QWidget* child) {
    // A comment's right button toggles its edit mode: no editor menu.
    Node* b = childOwner(child);
    // True eats the event; other children keep their own context menu.
    return b && hasGesture(b, kRightClickTogglesEditing);
}

// Decides whether a press on a child belongs to the canvas. A right press toggles a comment's
// editing, but only while no gesture runs. A left press is taken only while a tool is picking or a
// block is being placed; otherwise the slider, plot or editor gets it.
bool CanvasController::childPress(QWidget* child, QMouseEvent* e) {
    if (e->button() == Qt::RightButton && gesture() == Gesture::Idle) {
        Node* b = childOwner(child);
        if (b && hasGesture(b, kRightClickTogglesEditing)) {
            toggleCommentEditing(b);
            return true;
        }
        return false;
    }
    if (e->button() != Qt::LeftButton) return false;
    if (gesture() != Gesture::ToolPick && gesture() != Gesture::Placing) return false;
    // The position is relative to the inner widget that was hit, so it goes through global and
    // viewport coordinates before the zoom is taken out.
    QPoint p = toModel(view_->viewport()->mapFromGlobal(child->mapToGlobal(e->position())));
    if (gesture() == Gesture::Placing) finishPlacing(p);
    else toolClick(p);
    return true;
}

bool CanvasController::childMove(QWidget* child, QMouseEvent* e) {
    // A block or a pasted group being placed follows the pointer over the
    // child windows too; otherwise the canvas chooses the pointer shape
    // (connector, block), which child windows without one of their own
    // inherit, and the child goes on with the move.
    if (gesture() != Gesture::Placing && gesture() != Gesture::Idle) return false;
    QPointF p = view_->viewport()->mapFromGlobal(child->mapToGlobal(e->position()));
    // The event is rebuilt with a position relative to the viewport, so that pointerMove works as
    // if the move had happened on the canvas itself.
    QMouseEvent moved(QEvent::MouseMove, p, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    pointerMove(&moved);
    // Asked again after pointerMove. The move is eaten only during placing; an idle move continues
    // to the child.
    return gesture() == Gesture::Placing;
}

// The controller installed last is the active one and takes over from any earlier one.
void CanvasController::installHooks() {
    activeController = this;
    installBlockSizer();
}

void CanvasController::removeHooks() {
    // A controller that has been replaced must not clear the sizer of its successor: if A
    // installs, then B, a later removeHooks on A does nothing.
    if (activeController != this) return;
    activeController = nullptr;
    setBlockSizer(nullptr);
}

void CanvasController::showBlock(Node* b) {
    makeChild(b);
    view_->viewport()->update();
}

// Accepts null, which only repaints. The block stays in the model; its view marks and its widget
// go.
void CanvasController::hideBlock(Node* b) {
    if (b) {
        b->window = 0;
        forEachConnector(b, [](Wart* w) { w->window = 0; });
    }
    dropChild(b);
    view_->viewport()->update();
}

void CanvasController::resetScroll() {
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    // Blocks follow the scroll bars, so the flag is up while both return to 0. The state is stored
    // once, after both have their final value.
    suppressShift_ = true;
    h->setValue(0);
    v->setValue(0);
    suppressShift_ = false;
    storeScrollState();
    view_->viewport()->update();
}

void CanvasController::afterCommand() {
    // The font is checked first, so that a level reload or sync already works with the new
    // metrics.
    followDiagramFont();
    if (currentCompound() != shownLevel_) {
        // A reload rebuilds the children and repaints, which makes the sync below unnecessary.
        levelSwitched();
        return;
    }
    syncChildren();
    view_->viewport()->update();
}

LevelFrame CanvasController::frame() const {
    // The viewport size is given in model units, so connectors on the canvas edges are hit at the
    // same places at any zoom.
    return LevelFrame{currentCompound(), modelViewport().size(), viewSettings().has(kPrefSnapToGrid)};
}

void CanvasController::status(const QString& s) { emit view_->statusMessage(s); }

// A null step marks the diagram as modified without committing a history step. The commit comes
// before the signal, so listeners find the step in place.
void CanvasController::markModified(const char* step) {
    setDiagramModified(true);
    if (step) commitEdit(step);
    emit view_->modelChanged();
}

// Only announces the change. The frame resize handler, for example, has already set the modified
// flag and applied its edit.
void CanvasController::editDone() { emit view_->modelChanged(); }

QWidget* CanvasController::viewport() const { return view_->viewport(); }

// ---------------------------------------------------------------- appearance

void CanvasController::applyAppearance() {
    QWidget* vp = view_->viewport();
    // The old metrics are kept because convertGrid needs both cells to carry positions over.
    CanvasMetrics old = options_.metrics;
    options_.metrics = measureMetrics(vp->logicalDpiX(), vp->logicalDpiY());
    // A new cell (zoom, the Fonts dialog) moves every block to the new grid
    // when Snap to Grid is on.
    if (measured_ && viewSettings().has(kPrefSnapToGrid) &&
        (old.charWidth != options_.metrics.charWidth || old.charHeight != options_.metrics.charHeight))
        convertGrid(old, options_.metrics);
    // From here on there is an old grid to convert from. The first call, and calls from
    // followDiagramFont, come in with this flag down and so leave positions alone.
    measured_ = true;
    // Size and face are remembered so that followDiagramFont can tell whether these metrics are
    // still current.
    measuredSize_ = diagramFont().sizeValue;
    measuredFace_ = diagramFont().face;
    const ViewSettings& v = viewSettings();
    options_.resources = buildResources(currentUserColours(), v.has(kPrefColorDisplay), v.widePens,
                                        options_.metrics.thickPenWidth());
    options_.presentation = v.presentation;
    options_.straightWires = v.straightWires;
    setSizerMetrics(options_.metrics);
    applyCaptionSwitches();
    // A maximized display keeps both bars off whatever the settings say; restoreDisplay clears
    // maximized_ and calls this method to bring them back.
    view_->setHorizontalScrollBarPolicy(v.has(kPrefHorizontalScrollBar) && !maximized_ ? Qt::ScrollBarAlwaysOn
                                                                                     : Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(v.has(kPrefVerticalScrollBar) && !maximized_ ? Qt::ScrollBarAlwaysOn
                                                                                 : Qt::ScrollBarAlwaysOff);
    QPalette pal = vp->palette();
    pal.setColor(QPalette::Window, options_.resources.windowBackground);
    vp->setPalette(pal);
    // Block sizes come before the widgets, since syncChildren places each widget from its block's
    // rectangle.
    resizeAll();
    updateScrollRanges();
    syncChildren();
    vp->update();
}

// Measures again when the diagram font no longer matches the one last measured. It does nothing
// before the first applyAppearance, which sets up the values compared here.
void CanvasController::followDiagramFont() {
    if (!measured_) return;
    const DiagramFont& df = diagramFont();
    if (df.sizeValue == measuredSize_ && df.face == measuredFace_) return;
    measured_ = false;   // positions stay: they were read in the new grid
    applyAppearance();
}

void CanvasController::resizeAll() {
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        Node* b = static_cast<Node*>(all.items[i]);
        // The maximized block is skipped, so its stored size is not recomputed while its frame
        // fills the viewport.
        if (b && b != maximized_) applyBlockSize(b, options_.metrics);
    }
}

// Moves every block to the same cell of the new grid, a cell being one character wide and half a
// character high. With the width going from 8 to 10, x = 50 is column 6 and becomes 60. Whatever
// lies beyond the cell's start is dropped, so 53 also becomes 60.
void CanvasController::convertGrid(const CanvasMetrics& old, const CanvasMetrics& now) {
    // Only the old sizes are divisors, so only they are kept at 1 or more.
    int oh = std::max(1, old.charHeight / 2), nh = now.charHeight / 2;
    int ow = std::max(1, old.charWidth), nw = now.charWidth;
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        Node* b = static_cast<Node*>(all.items[i]);
        QRect r = blockRect(b);
        int x = (r.left() / ow) * nw;
        int y = (r.top() / oh) * nh;
        int w = r.width(), h = r.height();
        // Display frames and comments have their size converted in cells as well. Other blocks
        // keep theirs here and go through applyBlockSize afterwards, in resizeAll.
        if (hasDisplayFrame(b) || childWidgetOf(b) == BlockWidget::commentEditor) {
            w = (w / ow) * nw;
            h = (h / oh) * nh;
        }
        setBlockRect(b, QRect(x, y, w, h));
    }
}

namespace {

// The zoom steps, smallest to largest; 1 is the diagram as stored.
constexpr double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};
// Both limits rely on kZoomSteps being in ascending order, as does the search in zoom.
constexpr double kSmallestZoom = kZoomSteps[0];
constexpr double kLargestZoom = kZoomSteps[std::size(kZoomSteps) - 1];

}  // namespace

// Goes to the neighbouring step; only the sign of the argument counts. The current factor need not
// be a step, since fitToWindow can set any value: from 1.37 zooming in gives 1.5 and zooming out
// 1.25. The small tolerance keeps a factor that equals a step from finding that step again.
bool CanvasController::zoom(int step) {
    double next = zoom_;
    if (step > 0) {
        for (double z : kZoomSteps)
            if (z > zoom_ + 1e-9) {
                next = z;
                break;
            }
    } else if (step < 0) {
        for (double z : kZoomSteps)
            if (z < zoom_ - 1e-9) next = z;
    }
    // No step was left in that direction, or the argument was 0.
    if (next == zoom_) {
        host().beep();
        return false;
    }
    return setZoom(next);
}

bool CanvasController::setZoom(double factor) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(factor > 0)) return false;
    // Out of range factors are limited, not refused: 10 becomes 4.
    factor = std::clamp(factor, kSmallestZoom, kLargestZoom);
    // An unchanged factor counts as success but sends no signal and repaints nothing.
    if (factor == zoom_) return true;
    zoom_ = factor;
    // The running gesture is told after zoom_ is set, so its conversions already use the new
    // factor.
    if (active_) active_->zoomChanged();
    updateScrollRanges();
    syncChildren();
    view_->viewport()->update();
    emit view_->zoomChanged(zoom_);
    return true;
}

void CanvasController::fitToWindow() {
    const Node* level = currentCompound();
    QRect bounds = level ? levelBounds(level) : QRect();
    if (bounds.isEmpty()) return;
    const int margin = 2 * options_.metrics.charWidth;
    bounds.adjust(-margin, -margin, margin, margin);
    const QSize vp = view_->viewport()->size();
    // The smaller ratio lets both directions fit. Bounds of 800 by 400 with a charWidth of 8 grow
    // to 832 by 432; in a viewport of 1248 by 864 the ratios are 1.5 and 2, and 1.5 is taken.
    double z = std::min(static_cast<double>(vp.width()) / bounds.width(),
                        static_cast<double>(vp.height()) / bounds.height());
    // The factor is limited by setZoom, so a very large level can still reach past the window. The
    // call also updates the scroll ranges, so it has to come before they are widened below.
    setZoom(z);
    // The bounds' corner to the canvas's corner (blocks follow the scroll).
    const int dx = bounds.left(), dy = bounds.top();
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    // setValue cuts its argument to the range, so the range is widened first: with value and
    // minimum at 0 and dx at -50, the minimum becomes -50.
    if (h->value() + dx < h->minimum()) h->setMinimum(h->value() + dx);
    if (v->value() + dy < v->minimum()) v->setMinimum(v->value() + dy);
    if (h->value() + dx > h->maximum()) h->setMaximum(h->value() + dx);
    if (v->value() + dy > v->maximum()) v->setMaximum(v->value() + dy);
    suppressShift_ = false;
    // The flag is down again at this point, because here the blocks are meant to move with the
    // bars.
    h->setValue(h->value() + dx);
    v->setValue(v->value() + dy);
    view_->viewport()->update();
}

QPoint CanvasController::toModel(QPointF s) const {
    // Rounding down keeps the mapping even across zero: at zoom 2, screen -1 belongs to model -1,
    // where a plain cast would give 0.
    return QPoint(static_cast<int>(std::floor(s.x() / zoom_)), static_cast<int>(std::floor(s.y() / zoom_)));
}

QRect CanvasController::toScreen(const QRect& r) const {
    auto at = [this](int v) { return static_cast<int>(std::lround(v * zoom_)); };
    const int l = at(r.left()), t = at(r.top());
    // Edges are rounded, not sizes, so blocks that touch stay touching. At zoom 1.5 two blocks of
    // width 3 at 0 and 3 have edges at 0, 5 and 9, which makes them 5 and 4 pixels wide with no
    // gap.
    return QRect(l, t, std::max(0, at(r.left() + r.width()) - l), std::max(0, at(r.top() + r.height()) - t));
}

// Rounds outward and adds one unit on each side, so the result covers whatever touches the screen
// area. At zoom 2, a left of 5 and width of 6 give the model range 1 to 7.
QRect CanvasController::toModelRect(const QRect& s) const {
    const int l = static_cast<int>(std::floor(s.left() / zoom_)) - 1;
    const int t = static_cast<int>(std::floor(s.top() / zoom_)) - 1;
    const int r = static_cast<int>(std::ceil((s.left() + s.width()) / zoom_)) + 1;
    const int b = static_cast<int>(std::ceil((s.top() + s.height()) / zoom_)) + 1;
    return QRect(l, t, r - l, b - t);
}

QRect CanvasController::modelViewport() const {
    const QSize s = view_->viewport()->size();
    // Rounded up so that a partly visible unit at the right or bottom counts: 801 pixels at zoom 2
    // are 401 units.
    return QRect(0, 0, static_cast<int>(std::ceil(s.width() / zoom_)), static_cast<int>(std::ceil(s.height() / zoom_)));
}

// The two extra pixels are added after the zoom, so the margin is the same at every factor.
void CanvasController::updateModel(const QRect& r) { view_->viewport()->update(toScreen(r).adjusted(-2, -2, 2, 2)); }

PaintOptions CanvasController::screenOptions() const {
    // Works on a copy: options_ keeps the unscaled pens.
    PaintOptions o = options_;
    // Magnified or reduced, lines scale with everything else.
    if (zoom_ != 1.0) drawPensToScale(o.resources);
    return o;
}

// ---------------------------------------------------------------- level

void CanvasController::reloadLevel() {
    // The model may have changed under a gesture: drags end, a block
    // waiting to be placed is kept only while it is still in the level.
    if (active_ && !active_->keepOnReload()) {
        if (active_->kind() != Gesture::Placing && QWidget::mouseGrabber() == view_->viewport())
            view_->viewport()->releaseMouse();
        active_.reset();
    }
    // Comes before the loop, so that the blocks are sized with the current font's metrics.
    followDiagramFont();
    dropAllChildren();
    // Recorded here so that afterCommand and levelSwitched no longer see a difference.
    shownLevel_ = currentCompound();
    const List* members = currentMemberList();
    if (members) {
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            // The size is applied before makeChild, which places the new widget from the block's
            // rectangle.
            if (b != maximized_) applyBlockSize(b, options_.metrics);
            makeChild(b);
        }
    }
    // makeChild marks only members of the new level; this pass also clears the marks of blocks on
    // the level just left.
    markViews();
    updateScrollRanges();
    // The ranges reach every block of the level (its top-left corner at
    // the view's corner), however far it lies.
    if (members && members->curSize > 0) {
        // Starting from 0 keeps the origin within the two corners. Blocks with left edges at -40
        // and 900 give -40 and 900; with edges at 100 and 900 the near side stays 0.
        int nearX = 0, nearY = 0, farX = 0, farY = 0;
        for (int i = 0; i < members->curSize; ++i) {
            const Node* b = memberAt(members, i);
            nearX = std::min(nearX, b->rect.left), nearY = std::min(nearY, b->rect.top);
            farX = std::max(farX, b->rect.left), farY = std::max(farY, b->rect.top);
        }
        extendScrollRange(nearX, nearY);
        extendScrollRange(farX, farY);
    }
    view_->viewport()->update();
}

void CanvasController::levelSwitched() {
    if (currentCompound() == shownLevel_) return;
    // On a change of level the gesture ends without being asked keepOnReload. The maximized
    // display belonged to the old level, and it is cleared before reloadLevel, which reads it.
    active_.reset();
    maximized_ = nullptr;
    reloadLevel();
    emit view_->levelChanged();
}

void CanvasController::invalidateBlock(Node* block) {
    // Null stands for the whole canvas.
    if (!block) {
        view_->viewport()->update();
        return;
    }
    // The opened compound counts too, because its own connectors are drawn on the canvas edges.
    if (block->parent == currentCompound() || block == currentCompound()) {
        auto it = children_.find(block);
        if (it != children_.end() && it->second) it->second->update();
        updateModel(blockRect(block).adjusted(-2, -2, 2, 2));
    }
}

// ---------------------------------------------------------------- queries

Node* CanvasController::blockAt(QPoint p) const {
    const List* members = currentMemberList();
    if (!members) return nullptr;
    // Searched from the end, so where blocks overlap the later member wins.
    for (int i = members->curSize - 1; i >= 0; --i) {
        Node* b = memberAt(members, i);
        QRect r = blockRect(b);
        // Right and bottom are exclusive: a block at 10 with a width of 20 is hit from 10 to 29.
        if (p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height())
            return b;
    }
    return nullptr;
}

// The connectors of the opened compound on the canvas edges take precedence over those of a block
// beneath them. For blocks, the point must lie within the block's rectangle, since only the block
// found by blockAt is searched.
Wart* CanvasController::connectorAt(QPoint p) const {
    LevelFrame f = frame();
    const CanvasMetrics& m = options_.metrics;
    Wart* hit = nullptr;
    auto test = [&](Wart* w) {
        if (!hit && connectorBox(w, m, f).contains(p)) hit = w;
    };
    Node* level = currentCompound();
    if (level && (level->flags & kNodeExploded)) forEachConnector(level, test);
    if (hit) return hit;
    Node* b = blockAt(p);
    if (b) forEachConnector(b, test);
    return hit;
}

// ---------------------------------------------------------------- tools

void CanvasController::setTool(Tool tool) {
    // A tool pick already under way is not cancelled, so one tool can replace another directly.
    if (gesture() != Gesture::Idle && gesture() != Gesture::ToolPick) cancelGesture();
    tool_ = tool;
    if (tool == Tool::Pointer) {
        view_->viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    view_->viewport()->setCursor(toolCursor(tool));
}

void CanvasController::endTool() {
    tool_ = Tool::Pointer;
    view_->viewport()->setCursor(Qt::ArrowCursor);
    // Sent last, when the tool and the pointer shape are already back to normal.
    emit view_->toolEnded();
}

// The name of the history step a tool's edit makes.
const char* CanvasController::toolStepName(Tool tool) {
    switch (tool) {
    case Tool::AddInput: return "Add Input";
    case Tool::AddOutput: return "Add Output";
    case Tool::RemoveInput: return "Remove Input";
    case Tool::RemoveOutput: return "Remove Output";
    case Tool::ToggleControl: return "Control Connector";
    case Tool::DissolveCompound: return "Dissolve Compound";
    case Tool::DeleteOneBlock: return "Delete Block";
    default: return "Edit";
    }
}

// Returns whether the tool did something. Requests for a dialog or a rename, and opening a
// compound, return early because they change nothing in the diagram themselves; the edits continue
// to the common end, where the history step is made.
bool CanvasController::applyToolTo(Tool tool, Node* b) {
    bool changed = false;
    switch (tool) {
    case Tool::AddInput: changed = addInputConnector(b); break;
    case Tool::AddOutput: changed = addOutputConnector(b); break;
    case Tool::RemoveInput: changed = removeInputConnector(b); break;
    case Tool::RemoveOutput: changed = removeOutputConnector(b); break;
    case Tool::ToggleControl:
        toggleControlConnector(b);
        // The toggle reports no result, so it counts as a change each time.
        changed = true;
        break;
    case Tool::Rename: emit view_->renameRequested(b); return true;
    case Tool::Parameters: emit view_->blockDialogRequested(b, false); return true;
    case Tool::OpenCompound:
        if (openCompound(b)) {
            levelSwitched();
            return true;
        }
        return false;
    case Tool::DissolveCompound:
        changed = dissolveCompound(b);
        if (changed) syncChildren();
        break;
    case Tool::DeleteOneBlock:
        // The widget refers to the block, so it is dropped while the block still exists.
        dropChild(b);
        deleteOneBlock(b);
        syncChildren();
        changed = true;
        break;
    default: return false;
    }
    if (changed) {
        // After a delete or dissolve b must not be used any more. The other edits can alter its
        // connectors, so its size, view marks and widget are brought up to date.
        if (tool != Tool::DeleteOneBlock && tool != Tool::DissolveCompound) {
            applyBlockSize(b, options_.metrics);
            markView(b);
            syncChild(b);
        }
        markModified(toolStepName(tool));
    }
    view_->viewport()->update();
    return changed;
}

void CanvasController::toolClick(QPoint p) {
    // This tool looks for the nearest connector within the auto-connect radius instead of a block.
    // A miss beeps and ends the tool; a hit leaves it active and reports the connector.
    if (tool_ == Tool::LinearizationPick) {
        Wart* w = nearestConnector(p, true, true, nullptr, false,
                                   autoConnectRadius(viewSettings().cxRadius, options_.metrics),
                                   options_.metrics, frame());
        if (!w) {
            host().beep();
            endTool();
            return;
        }
        emit view_->connectorPicked(w);
        return;
    }
    Node* b = blockAt(p);
    if (!b) {
        host().beep();
        endTool();
        return;
    }
    // Copied first, because applyToolTo emits signals whose listeners may change tool_.
    Tool t = tool_;
    applyToolTo(t, b);
    // Renaming ends after one block; the other tools stay active for further clicks until one
    // misses.
    if (t == Tool::Rename) endTool();
}

}  // namespace dvx::ui
