// Pointer events and the gestures of the state tables.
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
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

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
#include "model/edits/connector_edit.h"
#include "model/edits/place_edits.h"
#include "model/edits/wire_edits.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/gestures/block_drag.h"
#include "ui/canvas/gestures/comment_sizing.h"
#include "ui/canvas/gestures/group_drag.h"
#include "ui/canvas/gestures/placing.h"
#include "ui/canvas/gestures/plot_zoom.h"
#include "ui/canvas/gestures/rubber_band.h"
#include "ui/canvas/gestures/wire_drag.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

// ---------------------------------------------------------------- events

bool CanvasController::viewportEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) leftPress(me);
        else if (me->button() == Qt::RightButton) rightPress(me, false);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Qt sends the double-click event in place of the second press, so leftPress never sees
        // that press. It shares rightPress, where the flag skips the connector and comment-editing
        // branches.
        if (me->button() == Qt::LeftButton) rightPress(me, true);
        return true;
    }
    case QEvent::MouseMove:
        pointerMove(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::Wheel: {
        // CTRL + wheel zooms a step per notch, as on any desktop canvas;
        // the plain wheel scrolls (the scroll area does that).
        auto* we = static_cast<QWheelEvent*>(e);
        if (!(we->modifiers() & Qt::ControlModifier)) return false;
        // Fine-grained wheels send fractions of a 120-unit notch, so the turn is summed across
        // events. Three events of 50 give 50, 100, 150: one step in, with 30 kept for the next
        // event.
        wheelZoom_ += we->angleDelta().y();
        while (wheelZoom_ >= 120) {
            wheelZoom_ -= 120;
            view_->zoomIn();
        }
        while (wheelZoom_ <= -120) {
            wheelZoom_ += 120;
            // A refused step discards the rest of the turn, which also ends the loop: at -360 the
            // first refusal leaves 0 instead of asking twice more.
            if (!view_->zoomOut()) wheelZoom_ = 0;
        }
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) leftRelease(me);
        return true;
    }
    default:
        return false;
    }
}

void CanvasController::leftPress(QMouseEvent* e) {
    QPoint p = toModel(e->position());
    // Other modifier bits, such as Alt or the keypad flag, are masked out because the tests below
    // compare for equality.
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (active_) {
        // A running gesture gets the press before anything under the pointer does. When press()
        // returns true the gesture is finished and is dropped here without ended() or cancel().
        if (active_->press(p)) active_.reset();
        return;
    }
    if (gesture() == Gesture::ToolPick) {
        toolClick(p);
        return;
    }
    // Connectors lie inside the block's rectangle, at its left or right edge, so they must be
    // tried before blockAt or a wire could never be started from one.
    if (Wart* c = connectorAt(p)) {
        startGesture<WireDrag>().begin(c, p);
        return;
    }
    if (Node* b = blockAt(p)) {
        if (mods == Qt::ControlModifier) {
            // A Ctrl press on a block without plot zoom does nothing. It still returns here, so
            // that it does not reach the background branch that leaves the level.
            if (hasGesture(b, kCtrlDragZooms))
                startGesture<PlotZoom>();
            return;
        }
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            // A compound's copy is wired inside as the original is; nothing
            // outside feeds the copy.
            auto clone = std::make_shared<CloneAndWire>(b);
            clone->refusedDuringRun = false;
            applyEdit(clone);
            Node* copy = clone->made;
            if (!copy) {
                host().beep();
                return;
            }
            applyBlockSize(copy, options_.metrics);
            // The copy already exists in the level while it follows the pointer; holding the edit
            // joins the cloning and the later placing into one step, as in beginPlacing.
            holdEdit(true);
            pointer_ = p;
            startGesture<Placing>().begin(copy, QRect(QPoint(0, 0), blockRect(copy).size()), p);
            makeChild(copy);
            view_->viewport()->update();
            return;
        }
        if (mods == Qt::ShiftModifier) {
            // A selected wire and selected blocks exclude each other: paths that select blocks
            // clear the wire, and selecting a wire clears the blocks.
            selectedWire_ = nullptr;
            if (isSelected(b)) deselectBlock(b);
            else selectBlock(b);
            refreshSelectionMarks();
            view_->viewport()->update();
            return;
        }
        // A maximized block takes no plain press, so it can be neither dragged nor sized until it
        // is restored.
        if (b == maximized_) return;
        markModified();
        // The corner is tested before the selection, so pulling the corner of a selected comment
        // sizes it instead of dragging the whole group.
        if (hasGesture(b, kCornerDragSizes) && inCommentSizingCorner(b, p)) {
            startGesture<CommentSizing>().begin(b, p);
            return;
        }
        // What a plain drag moves depends on the state before the press: a selected block takes
        // the group along, an unselected one starts a drag of its own.
        if (isSelected(b)) {
            pointer_ = p;
            startGesture<GroupDrag>().begin(b, p);
            return;
        }
        startGesture<BlockDrag>().begin(b, p);
        return;
    }
    // A wire: a click selects it alone.
    if (mods == Qt::NoModifier) {
        if (Wart* w = wireAt(p)) {
            deselectAll();
            selectedWire_ = w;
            refreshSelectionMarks();
            view_->viewport()->update();
            return;
        }
    }
    // The canvas background.
    if (mods == Qt::ShiftModifier) {
        // Shift on the background inverts the selection of the level: with two of five blocks
        // selected, the other three end up selected.
        selectedWire_ = nullptr;
        const List* members = currentMemberList();
        if (members)
            for (int i = 0; i < members->curSize; ++i) {
                Node* b = memberAt(members, i);
                if (isSelected(b)) deselectBlock(b);
                else selectBlock(b);
            }
        refreshSelectionMarks();
        view_->viewport()->update();
        return;
    }
    // This is a bit test, not an equality, so Ctrl+Shift on the background also goes up a level.
    if (mods & Qt::ControlModifier) {
        if (goUp()) levelSwitched();
        return;
    }
    pointer_ = p;
    startGesture<RubberBand>().begin(p);
}

void CanvasController::rightPress(QMouseEvent* e, bool doubleClick) {
    QPoint p = toModel(e->position());
    if (gesture() == Gesture::Placing || gesture() == Gesture::ToolPick) {
        // During a placement or an armed tool a right press is swallowed, while a left
        // double-click, standing for a quick second click, goes to toolClick.
        if (doubleClick) toolClick(p);
        return;
    }
    if (!doubleClick) {
        if (Wart* c = connectorAt(p)) {
            // The sign flips just for a signal input of a block that has this gesture, not for a
            // control input nor for the connectors of the compound being shown. A press on another
            // connector ends here too, without opening the dialog of the block beneath.
            if (c->owner && hasGesture(c->owner, kRightClickFlipsInputSign) && (c->flags & kWartIsInput) &&
                !(c->flags & kWartIsControl) && c->owner != currentCompound()) {
                toggleSumSign(c);
            }
            return;
        }
    }
    Node* b = blockAt(p);
    if (!b) {
        if (goUp()) levelSwitched();
        return;
    }
    if (!doubleClick && hasGesture(b, kRightClickTogglesEditing)) {
        toggleCommentEditing(b);
        return;
    }
    blockRightClick(b, e);
}

void CanvasController::toggleCommentEditing(Node* b) {
    // For a comment this flag means that it is being edited. It must change first, because
    // commitEdit is due only on leaving edit mode and syncChild runs against the new state.
    b->flags ^= kNodeExploded;
    // The text typed while editing is one step.
    if (!(b->flags & kNodeExploded)) commitEdit("Edit Comment");
    syncChild(b);
    // The lookup comes after syncChild so that it sees the widget as that call left it. The stored
    // QPointer turns null when its widget is destroyed, hence the second test before setFocus.
    auto it = children_.find(b);
    if (b->flags & kNodeExploded) {
        if (it != children_.end() && it->second) it->second->setFocus();
    } else {
        view_->setFocus();
    }
}

void CanvasController::blockRightClick(Node* b, QMouseEvent* e) {
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    // On a highlighted block the first right click just clears the mark; it takes another one to
    // open the compound, menu or dialog.
    if (b->flags & kNodeHighlighted) {
        b->flags &= ~kNodeHighlighted;
        invalidateBlock(b);
        return;
    }
    if (gesture() == Gesture::PlotZoom) {
        // A right click on a block during a plot zoom drops the zoom without calling cancel().
        // Other running gestures ignore the click.
        active_.reset();
        return;
    }
    if (gesture() != Gesture::Idle) return;
    if (hasGesture(b, kRightClickOpensCompound)) {
        if (ctrl) {
            emit view_->renameRequested(b);
            return;
        }
        // When the block hit is the compound already being shown, the click leaves it instead of
        // opening it again.
        if (b == currentCompound()) {
            if (goUp()) levelSwitched();
        } else if (openCompound(b)) {
            levelSwitched();
        }
        return;
    }
    if (hasGesture(b, kRightClickChangesOperator)) {
        operatorMenu(b, e->globalPosition().toPoint());
        return;
    }
    emit view_->blockDialogRequested(b, ctrl);
}

void CanvasController::operatorMenu(Node* b, QPoint global) {
    const BlockType* chosen = chooseOperator(b, global, view_);
    if (!chosen) return;
    // The new operator is applied before the size is computed, and the step is named last so that
    // it covers both. A dismissed menu or a refused edit returns before anything is resized or
    // marked.
    if (!applyNew<OperatorChange>(b, chosen)) return;
    applyBlockSize(b, options_.metrics);
    markModified("Change Operator");
    view_->viewport()->update();
}

void CanvasController::toggleSumSign(Wart* w) {
    applyNew<SignFlip>(w);
    editDone();
    // The repaint covers the block plus a margin of two characters at each side and one line above
    // and below: a 100 by 60 block with 8 by 16 characters repaints 132 by 92.
    updateModel(blockRect(w->owner).adjusted(-2 * options_.metrics.charWidth, -options_.metrics.charHeight,
                                                           2 * options_.metrics.charWidth, options_.metrics.charHeight));
}

void CanvasController::pointerMove(QMouseEvent* e) {
    QPoint p = toModel(e->position());
    if (active_) {
        const Gesture g = active_->kind();
        if (g == Gesture::RubberBand || g == Gesture::GroupDrag || g == Gesture::Placing) pointer_ = p;
        active_->move(p);
        return;
    }
    // A tool waiting shows its own pointer, set when it was armed.
    if (gesture() == Gesture::Idle) hoverCursor(p);
}

void CanvasController::hoverCursor(QPoint p) {
    QWidget* vp = view_->viewport();
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The connector test comes first for the same reason as in leftPress: a point on a connector
    // is usually on its block as well.
    if (connectorAt(p)) shape = Qt::UpArrowCursor;
    else if (blockAt(p)) shape = Qt::SizeFDiagCursor;
    // This runs on every idle pointer move, so the cursor is set only when its shape changes.
    if (vp->cursor().shape() != shape) vp->setCursor(shape);
}

void CanvasController::capturePointer() {
    // The pointer belongs to the canvas until the button comes up, also over
    // the child windows of display blocks, comments and sliders.
    QWidget* vp = view_->viewport();
    if (QWidget::mouseGrabber() != vp) vp->grabMouse();
}

void CanvasController::releasePointer() {
    // Only the canvas's own grab is released. That makes the call harmless when nothing is grabbed
    // or another widget holds the mouse, so leftRelease and cancelGesture can call it
    // unconditionally.
    if (QWidget::mouseGrabber() == view_->viewport()) view_->viewport()->releaseMouse();
}

void CanvasController::leftRelease(QMouseEvent* e) {
    QPoint p = toModel(e->position());
    releasePointer();
    if (!active_) return;
    if (active_->kind() == Gesture::RubberBand) pointer_ = p;
    // A gesture whose release() returns false stays under way and receives further moves and
    // presses.
    if (!active_->release(p)) return;
    // The gesture leaves active_ before ended() runs, so gesture() no longer reports it, and a
    // gesture started from ended() is not overwritten. The local pointer keeps the object alive
    // until ended() returns.
    std::unique_ptr<CanvasGesture> done = std::move(active_);
    done->ended(p);
}

void CanvasController::selectIfClicked(Node* b, QPoint press, QPoint release) {
    if (!b || release != press) return;
    deselectAll();
    selectedWire_ = nullptr;
    selectBlock(b);
    refreshSelectionMarks();
    view_->viewport()->update();
}

// The bottom-right corner of a comment (out of edit mode) is its sizing
// border, as a display frame's is.
constexpr int kSizingCorner = 8;

bool CanvasController::inCommentSizingCorner(const Node* b, QPoint p) const {
    QRect r = blockRect(b);
    // Only the left and top limits of the corner are tested, so the caller must already know that
    // p is on the block. With left 10 and width 100 the corner begins at x = 102.
    return p.x() >= r.left() + r.width() - kSizingCorner && p.y() >= r.top() + r.height() - kSizingCorner;
}

void CanvasController::moveBlock(Node* b, QPoint p) {
    // Snapping applies to the top-left corner; the size is carried over unchanged, so the other
    // edges need not fall on the grid.
    if (viewSettings().has(kPrefSnapToGrid)) p = snapPoint(p, options_.metrics);
    QRect r = blockRect(b);
    r.moveTopLeft(p);
    setBlockRect(b, r);
}

void CanvasController::syncSelectedChildren() {
    for (auto& [b, w] : children_)
        if (w && isSelected(b)) syncChild(const_cast<Node*>(b));
}

Node* CanvasController::beginPlacing(const BlockType* type) {
    if (gesture() != Gesture::Idle && gesture() != Gesture::ToolPick) cancelGesture();
    // The state is asked again because cancelling a running gesture can uncover a tool that was
    // armed beneath it, and gesture() then reports ToolPick.
    if (gesture() == Gesture::ToolPick) endTool();
    if (!type || !isCreatableType(type)) {
        host().beep();
        return nullptr;
    }
    auto create = std::make_shared<CreateBlock>(type);
    applyEdit(create);
    Node* b = create->made;
    if (!b) return nullptr;
    applyBlockSize(b, options_.metrics);
    makeChild(b);
    holdEdit(true);   // one step once the click places it
    // The status line says what is being placed until the click.
    status(QString::fromLatin1(type->description ? type->description : ""));
    pointer_ = QPoint(0, 0);
    // The outline is a fixed 12 characters by one line, not the size of the block: 96 by 16 with 8
    // by 16 characters. The Ctrl+Shift copy uses the true block size instead.
    startGesture<Placing>().begin(b, QRect(0, 0, 12 * options_.metrics.charWidth, options_.metrics.charHeight),
                                  pointer_);
    markModified();
    view_->viewport()->update();
    return b;
}

void CanvasController::beginPaste() {
    if (clipboardEmpty()) {
        pasteAt(0, 0);  // the core's message
        return;
    }
    if (gesture() != Gesture::Idle) cancelGesture();
    QRect bound;
    const List& clip = editBuffers().clipboard;
    // A null QRect united with a rectangle yields that rectangle, so the first block sets the
    // bound. Blocks 40 by 20 at (10, 10) and (100, 50) give an outline of 130 by 60.
    for (int i = 0; i < clip.curSize; ++i) bound |= blockRect(static_cast<Node*>(clip.items[i]));
    startGesture<Placing>().begin(nullptr, QRect(QPoint(0, 0), bound.size()), pointer_);
    view_->viewport()->update();
}

void CanvasController::finishPlacing(QPoint p) {
    // Hands the gesture the press a user's click would give, so placeBlock follows the same path
    // as interactive placing.
    if (active_ && active_->kind() == Gesture::Placing && active_->press(p)) active_.reset();
}

Node* CanvasController::placeBlock(const BlockType* type, QPoint p) {
    Node* b = beginPlacing(type);
    if (b) finishPlacing(p);
    return b;
}

void CanvasController::cancelGesture() {
    // An armed tool has no gesture object, so ending the tool is the whole cancellation.
    if (gesture() == Gesture::ToolPick) {
        endTool();
        return;
    }
    if (active_) {
        active_->cancel();
        active_.reset();
    }
    releasePointer();
    syncChildren();
    for (auto& [b, w] : children_)
        if (w) w->show();
    // The second pass runs after the plain show() calls, so whatever state it gives the child
    // widgets is the one that stands.
    syncChildren();
    view_->viewport()->update();
}

Gesture CanvasController::gesture() const {
    // A running gesture hides an armed tool; ToolPick is reported only while no gesture object
    // exists.
    if (active_) return active_->kind();
    return tool_ != Tool::Pointer ? Gesture::ToolPick : Gesture::Idle;
}

bool CanvasController::deleteSelectedWire() {
    Wart* w = selectedWire();
    if (!w) return false;
    QRect old;
    // The area must be collected before the deletion, since a wire without a source has no route.
    // Each corner adds a 9 by 9 square: corners (10, 10), (50, 10) and (50, 40) give x 6 to 54 and
    // y 6 to 44.
    for (const QPoint& q : routeNow(w)) old |= QRect(q - QPoint(4, 4), QSize(9, 9));
    // True even when the edit is refused: a wire was selected, so the key was meant for it. The
    // selection then stays.
    if (!applyNew<DeleteWire>(w)) return true;
    selectedWire_ = nullptr;
    editDone();
    updateModel(old);
    view_->viewport()->update();
    return true;
}

void CanvasController::selectAll() {
    const List* members = currentMemberList();
    if (!members) return;
    selectedWire_ = nullptr;
    for (int i = 0; i < members->curSize; ++i) selectBlock(memberAt(members, i));
    refreshSelectionMarks();
    view_->viewport()->update();
}

void CanvasController::deselectEverything() {
    deselectAll();
    selectedWire_ = nullptr;
    refreshSelectionMarks();
    view_->viewport()->update();
}

Wart* CanvasController::selectedWire() const {
    // The wire may have gone with an edit: it counts only while its input
    // is still fed and shown in this level.
    if (!selectedWire_) return nullptr;
    const List* members = currentMemberList();
    for (int i = 0; members && i < members->curSize; ++i) {
        Node* b = memberAt(members, i);
        // The stored pointer is merely compared until a connector of this level matches it. Its
        // source is read only after that, because an edit may have destroyed the connector.
        bool found = b->control == selectedWire_;
        for (int j = 0; j < b->inputs.curSize && !found; ++j) found = wartAt(b->inputs, j) == selectedWire_;
        if (found) return selectedWire_->source ? selectedWire_ : nullptr;
    }
    // Inside an opened compound its own outputs are where wires end, so they are searched like the
    // inputs of blocks.
    Node* level = currentCompound();
    if (level && (level->flags & kNodeExploded))
        for (int j = 0; j < level->outputs.curSize; ++j)
            if (wartAt(level->outputs, j) == selectedWire_) return selectedWire_->source ? selectedWire_ : nullptr;
    return nullptr;
}

// The reach is three screen pixels turned into canvas pixels: 6 at zoom 0.5, 2 at zoom 2, and
// never less than 1.
Wart* CanvasController::wireAt(QPoint p) const {
    // Within three pixels of a segment, the last wire drawn (the topmost) first.
    const int reach = std::max(1, static_cast<int>(std::lround(3 / zoom_)));
    LevelFrame f = frame();
    Wart* hit = nullptr;
    const WireLayout& layout = levelWireLayout(currentCompound(), options_.metrics, f, options_.straightWires);
    auto test = [&](Wart* in) {
        if (!in || !in->source) return;
        const std::vector<QPoint>* route = layout.find(in);
        if (!route) return;
        const std::vector<QPoint>& pts = *route;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            // The widened box is a cheap rejection; for a slanted wire it is far larger than the
            // wire, so the exact distance is checked below.
            QRect seg = QRect(pts[i - 1], pts[i]).normalized().adjusted(-reach, -reach, reach, reach);
            if (!seg.contains(p)) continue;
            // Segments are horizontal or vertical, except straight wires.
            const QPointF a = pts[i - 1], b = pts[i];
            const QPointF d = b - a;
            const double len2 = QPointF::dotProduct(d, d);
            // Projects p onto the segment, with t as the fraction along it; repeated points have
            // no length and use t = 0. For (0, 0) to (100, 0) and p = (40, 2), t is 0.4 and the
            // squared distance 4, a hit at reach 3.
            double t = len2 > 0 ? QPointF::dotProduct(QPointF(p) - a, d) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const QPointF q = a + t * d - QPointF(p);
            if (QPointF::dotProduct(q, q) <= reach * reach) {
                // This return ends the test of one wire only. Later wires overwrite the result,
                // which is how the topmost one wins.
                hit = in;
                return;
            }
        }
    };
    const List* members = currentMemberList();
    for (int i = 0; members && i < members->curSize; ++i) {
        Node* b = memberAt(members, i);
        test(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) test(wartAt(b->inputs, j));
    }
    Node* level = currentCompound();
    if (level && (level->flags & kNodeExploded))
        for (int j = 0; j < level->outputs.curSize; ++j) test(wartAt(level->outputs, j));
    return hit;
}

}  // namespace dvx::ui
