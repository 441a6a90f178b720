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
        wheelZoom_ += we->angleDelta().y();
        while (wheelZoom_ >= 120) {
            wheelZoom_ -= 120;
            view_->zoomIn();
        }
        while (wheelZoom_ <= -120) {
            wheelZoom_ += 120;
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
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    clickedBlock_ = nullptr;
    switch (gesture_) {
    case Gesture::Placing:
        finishPlacing(p);
        return;
    case Gesture::ToolPick:
        toolClick(p);
        return;
    case Gesture::PlotZoom:
        gesture_ = Gesture::Idle;
        return;
    case Gesture::WireDrag:
        releasePointer();
        gesture_ = Gesture::Idle;
        wireStart_ = nullptr;
        view_->viewport()->update();
        return;
    case Gesture::Idle:
        break;
    default:
        return;
    }
    if (Wart* c = connectorAt(p)) {
        startWireDrag(c, p);
        return;
    }
    if (Node* b = blockAt(p)) {
        if (mods == Qt::ControlModifier) {
            if (b->kind == kKindPlot && b->blockType && b->blockType->kind != kKindStripChart)
                gesture_ = Gesture::PlotZoom;
            return;
        }
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            b->clone = nullptr;
            Node* copy = cloneBlock(b);
            if (!copy) {
                host().beep();
                return;
            }
            // A compound's copy is wired inside as the original is; nothing
            // outside feeds the copy.
            wireClone(b, true);
            List copies{};
            _ADDLISTMEMBER(&copies, copy);
            fixCopiedVariables(copies, true);
            freeListItems(&copies);
            applyBlockSize(copy, options_.metrics);
            placingBlock_ = copy;
            holdEdit(true);
            placingPaste_ = false;
            outline_ = QRect(QPoint(0, 0), blockRect(copy).size());
            pointer_ = p;
            gesture_ = Gesture::Placing;
            makeChild(copy);
            view_->viewport()->update();
            return;
        }
        if (mods == Qt::ShiftModifier) {
            selectedWire_ = nullptr;
            if (isSelected(b)) deselectBlock(b);
            else selectBlock(b);
            refreshSelectionMarks();
            view_->viewport()->update();
            return;
        }
        if (b == maximized_) return;
        markModified();
        if (b->kind == kKindComment && inCommentSizingCorner(b, p)) {
            startCommentSizing(b, p);
            return;
        }
        clickedBlock_ = b;
        clickPoint_ = p;
        if (isSelected(b)) {
            startGroupDrag(p);
            return;
        }
        startBlockDrag(b, p);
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
    if (mods & Qt::ControlModifier) {
        if (goUp()) levelSwitched();
        return;
    }
    anchor_ = pointer_ = p;
    gesture_ = Gesture::RubberBand;
    capturePointer();
}

void CanvasController::rightPress(QMouseEvent* e, bool doubleClick) {
    QPoint p = toModel(e->position());
    if (gesture_ == Gesture::Placing || gesture_ == Gesture::ToolPick) {
        if (doubleClick) toolClick(p);
        return;
    }
    if (!doubleClick) {
        if (Wart* c = connectorAt(p)) {
            if (c->owner && c->owner->kind == kKindSummingJunction && (c->flags & kWartIsInput) &&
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
    if (!doubleClick && b->kind == kKindComment) {
        toggleCommentEditing(b);
        return;
    }
    blockRightClick(b, e);
}

void CanvasController::toggleCommentEditing(Node* b) {
    b->flags ^= kNodeExploded;
    // The text typed while editing is one step.
    if (!(b->flags & kNodeExploded)) commitEdit("Edit Comment");
    syncChild(b);
    auto it = children_.find(b);
    if (b->flags & kNodeExploded) {
        if (it != children_.end() && it->second) it->second->setFocus();
    } else {
        view_->setFocus();
    }
}

void CanvasController::blockRightClick(Node* b, QMouseEvent* e) {
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (b->flags & kNodeHighlighted) {
        b->flags &= ~kNodeHighlighted;
        invalidateBlock(b);
        return;
    }
    if (gesture_ == Gesture::PlotZoom) {
        gesture_ = Gesture::Idle;
        return;
    }
    if (gesture_ != Gesture::Idle) return;
    if (b->kind == kKindCompound) {
        if (ctrl) {
            emit view_->renameRequested(b);
            return;
        }
        if (b == currentCompound()) {
            if (goUp()) levelSwitched();
        } else if (openCompound(b)) {
            levelSwitched();
        }
        return;
    }
    if (b->kind == kKindLogic || b->kind == kKindComparison) {
        operatorMenu(b, e->globalPosition().toPoint());
        return;
    }
    emit view_->blockDialogRequested(b, ctrl);
}

void CanvasController::operatorMenu(Node* b, QPoint global) {
    const BlockType* chosen = chooseOperator(b, global, view_);
    if (!chosen) return;
    if (!switchOperator(b, chosen)) return;
    applyBlockSize(b, options_.metrics);
    markModified("Change Operator");
    view_->viewport()->update();
}

void CanvasController::toggleSumSign(Wart* w) {
    w->label = w->label == '-' ? '+' : '-';
    markModified("Change Sign");
    updateModel(blockRect(w->owner).adjusted(-2 * options_.metrics.charWidth, -options_.metrics.charHeight,
                                                           2 * options_.metrics.charWidth, options_.metrics.charHeight));
}

void CanvasController::pointerMove(QMouseEvent* e) {
    QPoint p = toModel(e->position());
    QWidget* vp = view_->viewport();
    switch (gesture_) {
    case Gesture::WireDrag: {
        std::vector<QPoint> before = rubberWire();
        wirePoint_ = p;
        std::vector<QPoint> after = rubberWire();
        QRect r;
        for (const QPoint& q : before) r |= QRect(q - QPoint(4, 4), QSize(9, 9));
        for (const QPoint& q : after) r |= QRect(q - QPoint(4, 4), QSize(9, 9));
        updateModel(r);
        break;
    }
    case Gesture::BlockDrag:
        blockDragTo(p);
        break;
    case Gesture::RubberBand: {
        QRect before = bandFrom(anchor_, pointer_);
        pointer_ = p;
        updateModel((before | bandFrom(anchor_, pointer_)).adjusted(-2, -2, 2, 2));
        break;
    }
    case Gesture::GroupDrag:
        pointer_ = p;
        moveGroupBy(p - groupPress_, false);
        vp->update();
        break;
    case Gesture::Placing: {
        QRect before = outline_.translated(pointer_);
        pointer_ = p;
        updateModel((before | outline_.translated(pointer_)).adjusted(-2, -2, 2, 2));
        break;
    }
    case Gesture::ToolPick:
        // The tool's own pointer, set when it was armed.
        break;
    default: {
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (connectorAt(p)) shape = Qt::UpArrowCursor;
        else if (blockAt(p)) shape = Qt::SizeFDiagCursor;
        if (vp->cursor().shape() != shape) vp->setCursor(shape);
        break;
    }
    }
}

void CanvasController::capturePointer() {
    // The pointer belongs to the canvas until the button comes up, also over
    // the child windows of display blocks, comments and sliders.
    QWidget* vp = view_->viewport();
    if (QWidget::mouseGrabber() != vp) vp->grabMouse();
}

void CanvasController::releasePointer() {
    if (QWidget::mouseGrabber() == view_->viewport()) view_->viewport()->releaseMouse();
}

void CanvasController::leftRelease(QMouseEvent* e) {
    QPoint p = toModel(e->position());
    releasePointer();
    switch (gesture_) {
    case Gesture::WireDrag:
        finishWireDrag(p);
        break;
    case Gesture::BlockDrag: {
        // A click leaves the block where it is (no snapping either).
        if (sizingComment_ || p != clickPoint_ || dragBlock_ != clickedBlock_) blockDragTo(p);
        Node* b = dragBlock_;
        if (sizingComment_) {
            markModified("Resize");
        } else {
            const QPoint d = blockRect(b).topLeft() - dragOrigin_;
            commitMove({BlockShift{b, d.x(), d.y()}});
        }
        dragBlock_ = nullptr;
        sizingComment_ = false;
        endDrag();
        gesture_ = Gesture::Idle;
        QRect r = blockRect(b);
        extendScrollRange(r.right(), r.bottom());
        selectIfClicked(p);
        view_->viewport()->update();
        break;
    }
    case Gesture::GroupDrag:
        finishGroupDrag(p);
        selectIfClicked(p);
        break;
    case Gesture::RubberBand:
        finishRubberBand(p);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- gestures

void CanvasController::startWireDrag(Wart* c, QPoint p) {
    LevelFrame f = frame();
    wireStartPoint_ = p;
    wirePoint_ = p;
    unwired_ = nullptr;
    if (actsAsInput(c) && c->source) {
        Wart* source = c->source;
        QRect old;
        for (const QPoint& q : wireRoute(c, options_.metrics, f, options_.straightWires))
            old |= QRect(q - QPoint(4, 4), QSize(9, 9));
        disconnectInput(c);
        markModified();
        wireStart_ = source;
        wireStartPoint_ = connectorTip(source, options_.metrics, f);
        wirePoint_ = connectorTip(c, options_.metrics, f);
        unwired_ = c;
        updateModel(old);
    } else {
        wireStart_ = c;
    }
    gesture_ = Gesture::WireDrag;
    capturePointer();
    view_->viewport()->update();
}

void CanvasController::finishWireDrag(QPoint p) {
    LevelFrame f = frame();
    Wart* start = wireStart_;
    gesture_ = Gesture::Idle;
    wireStart_ = nullptr;
    Wart* target = connectorAt(p);
    if (target == start || target == unwired_) target = nullptr;
    if (!target) {
        bool wantInputs = !actsAsInput(start);
        target = nearestConnector(p, wantInputs, false, start->owner, wantInputs,
                                  autoConnectRadius(viewSettings().cxRadius, options_.metrics),
                                  options_.metrics, f, unwired_);
    }
    unwired_ = nullptr;
    if (target) {
        connectWarts(start, target);
    } else {
        host().beep();
    }
    // A wire taken off an input and dropped nowhere is an unwiring.
    markModified(target ? "Wire" : "Unwire");
    view_->viewport()->update();
}

void CanvasController::selectIfClicked(QPoint release) {
    Node* b = clickedBlock_;
    clickedBlock_ = nullptr;
    if (!b || release != clickPoint_) return;
    deselectAll();
    selectedWire_ = nullptr;
    selectBlock(b);
    refreshSelectionMarks();
    view_->viewport()->update();
}

void CanvasController::startBlockDrag(Node* b, QPoint p) {
    dragBlock_ = b;
    stillBlocks_ = std::make_unique<LevelBlocks>(currentCompound(), options_.metrics, frame(), b, false);
    grabOffset_ = p - blockRect(b).topLeft();
    dragOrigin_ = blockRect(b).topLeft();
    gesture_ = Gesture::BlockDrag;
    capturePointer();
    renderDragBackground();
    updateModel(wireArea(b));
}

// The bottom-right corner of a comment (out of edit mode) is its sizing
// border, as a display frame's is.
constexpr int kSizingCorner = 8;

bool CanvasController::inCommentSizingCorner(const Node* b, QPoint p) const {
    QRect r = blockRect(b);
    return p.x() >= r.left() + r.width() - kSizingCorner && p.y() >= r.top() + r.height() - kSizingCorner;
}

void CanvasController::startCommentSizing(Node* b, QPoint p) {
    dragBlock_ = b;
    sizingComment_ = true;
    sizePress_ = p;
    sizeAtPress_ = blockRect(b).size();
    gesture_ = Gesture::BlockDrag;
    capturePointer();
}

void CanvasController::blockDragTo(QPoint p) {
    if (!dragBlock_) return;
    if (sizingComment_) {
        // Never smaller than 50 pixels by two lines.
        const CanvasMetrics& m = options_.metrics;
        QRect r = blockRect(dragBlock_);
        QRect before = r;
        QPoint d = p - sizePress_;
        r.setSize(QSize(std::max(50, sizeAtPress_.width() + d.x()),
                        std::max(2 * m.charHeight, sizeAtPress_.height() + d.y())));
        setBlockRect(dragBlock_, r);
        syncChild(dragBlock_);
        updateModel((before | r).adjusted(-2, -2, 2, 2));
        return;
    }
    QRect before = wireArea(dragBlock_);
    QPoint q(std::max(0, p.x()), std::max(0, p.y()));
    moveBlock(dragBlock_, q - grabOffset_);
    syncChild(dragBlock_);
    updateModel(before | wireArea(dragBlock_));
}

void CanvasController::moveBlock(Node* b, QPoint p) {
    if (viewSettings().has(kPrefSnapToGrid)) p = snapPoint(p, options_.metrics);
    QRect r = blockRect(b);
    r.moveTopLeft(p);
    setBlockRect(b, r);
}

void CanvasController::startGroupDrag(QPoint p) {
    groupStart_.clear();
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (isSelected(b)) groupStart_.emplace_back(b, blockRect(b).topLeft());
        }
    groupPress_ = p;
    pointer_ = p;
    // The group's inner wires keep the routes they have now.
    groupRoutes_.clear();
    const LevelFrame f = frame();
    const WireLayout& layout = levelWireLayout(currentCompound(), options_.metrics, f, options_.straightWires);
    for (const auto& [b, at] : groupStart_) {
        auto keep = [&](const Wart* in) {
            if (!in || !in->source || !in->source->owner || in->source->owner == f.level) return;
            if (!(in->source->owner->flags & kNodeSelected)) return;
            if (const std::vector<QPoint>* r = layout.find(in)) groupRoutes_.emplace(in, *r);
        };
        keep(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) keep(wartAt(b->inputs, j));
    }
    stillBlocks_ = std::make_unique<LevelBlocks>(currentCompound(), options_.metrics, f, nullptr, true);
    gesture_ = Gesture::GroupDrag;
    capturePointer();
    // The rest of the level as it stays, painted once; the group and its
    // wires are drawn over it at every step.
    renderDragBackground();
    view_->viewport()->update();
}

void CanvasController::moveGroupBy(QPoint delta, bool snap) {
    for (auto& [b, at] : groupStart_) {
        if (snap) {
            moveBlock(b, at + delta);
        } else {
            QRect r = blockRect(b);
            r.moveTopLeft(at + delta);
            setBlockRect(b, r);
        }
    }
    for (auto& [b, w] : children_)
        if (w && isSelected(b)) syncChild(const_cast<Node*>(b));
}

void CanvasController::finishGroupDrag(QPoint p) {
    // Every block lands where the pointer took it, then snaps on its own
    // (a click leaves the group where it was); the group moves as one edit.
    const QPoint delta = p - groupPress_;
    const bool snap = delta != QPoint(0, 0) && viewSettings().has(kPrefSnapToGrid);
    std::vector<std::pair<Node*, QPoint>> places;
    for (auto& [b, at] : groupStart_) places.emplace_back(b, snap ? snapPoint(at + delta, options_.metrics) : at + delta);
    moveGroupBy(QPoint(0, 0), false);
    placeBlocks(places);
    groupStart_.clear();
    endDrag();
    gesture_ = Gesture::Idle;
    syncChildren();
    view_->viewport()->update();
}

void CanvasController::finishRubberBand(QPoint p) {
    pointer_ = p;
    QRect band = bandFrom(anchor_, p);
    gesture_ = Gesture::Idle;
    deselectAll();
    selectedWire_ = nullptr;
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (bandMeets(band, blockRect(b))) selectBlock(b);
        }
    refreshSelectionMarks();
    view_->viewport()->update();
}

Node* CanvasController::beginPlacing(const BlockType* type) {
    if (gesture_ != Gesture::Idle && gesture_ != Gesture::ToolPick) cancelGesture();
    if (gesture_ == Gesture::ToolPick) endTool();
    if (!type || !isCreatableType(type)) {
        host().beep();
        return nullptr;
    }
    Node* b = createBlockOfType(type, 0, 0);
    if (!b) return nullptr;
    applyBlockSize(b, options_.metrics);
    makeChild(b);
    placingBlock_ = b;
    holdEdit(true);   // one step once the click places it
    placingPaste_ = false;
    // The status line says what is being placed until the click.
    status(QString::fromLatin1(type->description ? type->description : ""));
    outline_ = QRect(0, 0, 12 * options_.metrics.charWidth, options_.metrics.charHeight);
    pointer_ = QPoint(0, 0);
    gesture_ = Gesture::Placing;
    markModified();
    view_->viewport()->update();
    return b;
}

void CanvasController::beginPaste() {
    if (clipboardEmpty()) {
        pasteAt(0, 0);  // the core's message
        return;
    }
    if (gesture_ != Gesture::Idle) cancelGesture();
    QRect bound;
    const List& clip = editBuffers().clipboard;
    for (int i = 0; i < clip.curSize; ++i) bound |= blockRect(static_cast<Node*>(clip.items[i]));
    outline_ = QRect(QPoint(0, 0), bound.size());
    placingBlock_ = nullptr;
    placingPaste_ = true;
    gesture_ = Gesture::Placing;
    view_->viewport()->update();
}

void CanvasController::finishPlacing(QPoint p) {
    const char* step = placingPaste_ ? "Paste" : "Place";
    gesture_ = Gesture::Idle;
    if (!placingPaste_) status(QString());
    if (placingPaste_) {
        placingPaste_ = false;
        QPoint q = viewSettings().has(kPrefSnapToGrid) ? snapPoint(p, options_.metrics) : p;
        pasteAt(q.x(), q.y());
        // The pasted blocks arrive selected, ready to be moved on.
        const List& pasted = editBuffers().pasted;
        if (pasted.curSize > 0) {
            deselectAll();
            selectedWire_ = nullptr;
            for (int i = 0; i < pasted.curSize; ++i) selectBlock(static_cast<Node*>(pasted.items[i]));
        }
        syncChildren();
        refreshSelectionMarks();
    } else if (placingBlock_) {
        moveBlock(placingBlock_, p);
        syncChild(placingBlock_);
        QRect r = blockRect(placingBlock_);
        extendScrollRange(r.right(), r.bottom());
        placingBlock_ = nullptr;
    }
    markModified(step);
    view_->viewport()->update();
}

Node* CanvasController::placeBlock(const BlockType* type, QPoint p) {
    Node* b = beginPlacing(type);
    if (b) finishPlacing(p);
    return b;
}

void CanvasController::cancelGesture() {
    if (gesture_ == Gesture::Placing && placingBlock_) {
        status(QString());
        dropChild(placingBlock_);
        hideBlockWindow(placingBlock_);
        deleteBlock(placingBlock_, true);
        placingBlock_ = nullptr;
        holdEdit(false);
    }
    if (gesture_ == Gesture::ToolPick) {
        endTool();
        return;
    }
    if (gesture_ == Gesture::GroupDrag) moveGroupBy(QPoint(0, 0), false);
    groupStart_.clear();
    endDrag();
    releasePointer();
    dragBlock_ = nullptr;
    sizingComment_ = false;
    wireStart_ = nullptr;
    placingPaste_ = false;
    gesture_ = Gesture::Idle;
    syncChildren();
    for (auto& [b, w] : children_)
        if (w) w->show();
    syncChildren();
    view_->viewport()->update();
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
        bool found = b->control == selectedWire_;
        for (int j = 0; j < b->inputs.curSize && !found; ++j) found = wartAt(b->inputs, j) == selectedWire_;
        if (found) return selectedWire_->source ? selectedWire_ : nullptr;
    }
    Node* level = currentCompound();
    if (level && (level->flags & kNodeExploded))
        for (int j = 0; j < level->outputs.curSize; ++j)
            if (wartAt(level->outputs, j) == selectedWire_) return selectedWire_->source ? selectedWire_ : nullptr;
    return nullptr;
}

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
            QRect seg = QRect(pts[i - 1], pts[i]).normalized().adjusted(-reach, -reach, reach, reach);
            if (!seg.contains(p)) continue;
            // Segments are horizontal or vertical, except straight wires.
            const QPointF a = pts[i - 1], b = pts[i];
            const QPointF d = b - a;
            const double len2 = QPointF::dotProduct(d, d);
            double t = len2 > 0 ? QPointF::dotProduct(QPointF(p) - a, d) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const QPointF q = a + t * d - QPointF(p);
            if (QPointF::dotProduct(q, q) <= reach * reach) {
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
