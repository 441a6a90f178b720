// Child widgets of the canvas: display frames, comment editors, slider bars.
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
#include <QKeyEvent>
#include <functional>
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
#include "model/edits/comment_text.h"
#include "model/edits/move_blocks.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/gestures/block_drag.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

// Calls `act` for one key with exactly the given modifiers and eats the key.
class KeyFilter : public QObject {
public:
    // The filter is a QObject child of the widget it watches, so it lives exactly as long as that
    // widget. The modifiers are matched exactly: with Alt given, Alt+Shift+Space passes through
    // untouched.
    KeyFilter(QObject* parent, int key, Qt::KeyboardModifiers mods, std::function<void()> act)
        : QObject(parent), key_(key), mods_(mods), act_(std::move(act)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // Qt sends ShortcutOverride to the focus widget before it looks for a matching shortcut,
        // and KeyPress afterwards. Both have to be caught, or a shortcut on the same key would
        // win.
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is masked out because Qt sets it according to where the key sits, not
        // according to what the user holds down.
        if (k->key() != key_ || (k->modifiers() & ~Qt::KeypadModifier) != mods_) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();  // the editor takes the key before any shortcut
            return true;
        }
        // Reached for KeyPress only. The ShortcutOverride of the same press has returned above, so
        // one press does not run the action twice.
        act_();
        return true;
    }

private:
    int key_;
    Qt::KeyboardModifiers mods_;
    std::function<void()> act_;
};

}  // namespace

// ---------------------------------------------------------------- children

void CanvasController::markView(Node* b) {
    // Blocks of other levels are left alone: a nonzero window field means that the block is on the
    // level shown (see markViews).
    if (!b || b->parent != currentCompound()) return;
    b->window = 1;
    forEachConnector(b, [](Wart* w) { w->window = 1; });
}

// Builds the child widget for a block of the level shown and enters it in children_. Calling it
// again for the same block only renews the view marks. Blocks without a widget are marked too,
// which is why markView runs before the test for a child.
void CanvasController::makeChild(Node* b) {
    if (!b || b->parent != currentCompound()) return;
    markView(b);
    if (!hasChildWidget(b) || children_.count(b)) return;
    QWidget* vp = view_->viewport();
    QWidget* w = nullptr;
    const BlockWidget widget = childWidgetOf(b);
    if (isDisplayFrame(widget)) {
        auto* f = new DisplayFrame(b, vp);
        // Smallest frames: a meter keeps 40 pixels beside its connector
        // column, a plot or strip chart 110; four lines high.
        const CanvasMetrics& m = options_.metrics;
        // The height is four character cells: with a charHeight of 16 the frame cannot get lower
        // than 64 pixels.
        f->setSmallestSize(QSize(m.connectorWidth() + (widget == BlockWidget::meterFrame ? 40 : 110), 4 * m.charHeight));
        // The content is optional: without a factory the frame stays as constructed. It has to be
        // set here, before the event filters are installed on the inner widgets below.
        if (auto factory = displayContentFactory()) f->setContent(factory(b, f));
        // Works as a toggle: the request from a display that is already maximized restores it.
        QObject::connect(f, &DisplayFrame::maximizeRequested, view_, [this](Node* n) {
            if (maximized_ == n) restoreDisplay();
            else maximizeDisplay(n);
        });
        QObject::connect(f, &DisplayFrame::restoreRequested, view_, [this](Node*) { restoreDisplay(); });
        // There is no minimized state. The request only brings a maximized display back and does
        // nothing for one at its normal size.
        QObject::connect(f, &DisplayFrame::minimizeRequested, view_, [this](Node* n) {
            if (maximized_ == n) restoreDisplay();
        });
        QObject::connect(f, &DisplayFrame::systemMenuRequested, view_,
                         [this](Node* n, QPoint global) { popUpSystemMenu(n, global); });
        QObject::connect(f, &DisplayFrame::printRequested, view_, &LevelView::displayPrintRequested);
        QObject::connect(f, &DisplayFrame::closeRequested, view_, [this](Node* n) { closeBlockView(n); });
        // The frame reports screen pixels while the block stores unzoomed units, hence the
        // division: 300 pixels at zoom 1.5 become a width of 200.
        QObject::connect(f, &DisplayFrame::resizedByUser, view_, [this](Node* n, QSize s) {
            auto resize = std::make_shared<ResizeBlock>(n, static_cast<int>(std::lround(s.width() / zoom_)),
                                                        static_cast<int>(std::lround(s.height() / zoom_)));
            resize->refusedDuringRun = false;
            setDiagramModified(true);
            applyEdit(resize);
            editDone();
            view_->viewport()->update();
        });
        QObject::connect(f, &DisplayFrame::dragRequested, view_, [this](Node* n, QPoint global) {
            // The drag starts from a global position, which goes through viewport coordinates to
            // model coordinates. The viewport then grabs the mouse, since the press landed on the
            // frame and the following moves would otherwise go there instead of to the canvas.
            startGesture<BlockDrag>().begin(n, toModel(view_->viewport()->mapFromGlobal(QPointF(global))), false);
            view_->viewport()->grabMouse();
        });
        w = f;
    } else if (widget == BlockWidget::commentEditor) {
        auto* e = new QPlainTextEdit(vp);
        // The text is filled in before textChanged is connected, so creating the editor does not
        // count as an edit. A block without a name gives an empty editor.
        e->setPlainText(QString::fromUtf8(b->name ? b->name : ""));
        e->setFont(diagramQFont(options_.metrics.dpiY));
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Runs at each change of the text, not when editing ends. The limit of 8000 counts
        // QString's UTF-16 units, so the UTF-8 text handed on can be longer in bytes.
        QObject::connect(e, &QPlainTextEdit::textChanged, view_, [e, b] {
            QString t = e->toPlainText().left(8000);
            applyNew<CommentText>(b, t.toUtf8().toStdString());
            setDiagramModified(true);
        });
        // Alt+Space in the editor: the comment's system menu.
        e->installEventFilter(new KeyFilter(e, Qt::Key_Space, Qt::AltModifier,
                                            [this, e, b] { popUpSystemMenu(b, e->mapToGlobal(QPoint(0, 0))); }));
        w = e;
    } else if (widget == BlockWidget::slider) {
        w = new SliderBar(b, vp, [this](Node* n) { invalidateBlock(n); });
    }
    if (!w) return;
    // Presses anywhere on the child's widgets reach the filter first.
    w->installEventFilter(childFilter_);
    // findChildren lists the widgets that exist now, at any depth, such as the editor's own
    // viewport, which receives its mouse events. Qt calls the filter installed last first, so
    // childFilter_ sees keys before KeyFilter does and lets them pass.
    for (QWidget* inner : w->findChildren<QWidget*>()) inner->installEventFilter(childFilter_);
    // The entry must exist before syncChild, which looks the widget up in children_ and returns
    // without it. Geometry is thus set before the widget is shown.
    children_[b] = w;
    syncChild(b);
    w->show();
}

// Builds a new menu at each call, with no parent, so the caller owns it. Sliders and blocks
// without a child widget get null. The actions use view_ as their context object, so they are
// disconnected when the view goes.
QMenu* CanvasController::systemMenu(Node* b) {
    if (!b || !children_.count(b)) return nullptr;
    const BlockWidget widget = childWidgetOf(b);
    if (!isDisplayFrame(widget) && widget != BlockWidget::commentEditor) return nullptr;
    auto* menu = new QMenu;
    if (isDisplayFrame(widget)) {
        const bool isMaximized = maximized_ == b;
        QAction* restore = menu->addAction(QObject::tr("&Restore"), view_, [this] { restoreDisplay(); });
        restore->setEnabled(isMaximized);
        // maximized_ is read again when the action fires, because the state may have changed since
        // the menu was built.
        menu->addAction(QObject::tr("Mi&nimize"), view_, [this, b] {
            if (maximized_ == b) restoreDisplay();
        });
        // A strip chart gets no Maximize entry; the other display frames do.
        if (widget != BlockWidget::stripChartFrame) {
            menu->addAction(QObject::tr("Ma&ximize"), view_, [this, b] {
                if (maximized_ == b) restoreDisplay();
                else maximizeDisplay(b);
            });
        }
        menu->addSeparator();
    }
    menu->addAction(QObject::tr("&Close"), view_, [this, b] { closeBlockView(b); });
    menu->addSeparator();
    menu->addAction(QObject::tr("&Print"), view_, [this, b] { emit view_->displayPrintRequested(b); });
    return menu;
}

void CanvasController::popUpSystemMenu(Node* b, QPoint global) {
    QMenu* menu = systemMenu(b);
    if (!menu) return;
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

// Closing the view deletes the block itself, not just its window. It is refused with a beep during
// a run. A block without a child widget is ignored.
void CanvasController::closeBlockView(Node* n) {
    if (!n || !children_.count(n)) return;
    if (runActive()) {
        host().beep();
        return;
    }
    if (maximized_ == n) restoreDisplay();
    // The widget goes before the block, because it and its connected handlers hold a pointer to
    // the block.
    dropChild(n);
    deleteOneBlock(n);
    markModified("Delete Block");
    view_->viewport()->update();
}

// Does nothing for a block without an entry, so callers need not ask first. The widget pointer is
// tested separately because an entry can outlast its widget.
void CanvasController::dropChild(Node* b) {
    auto it = children_.find(b);
    if (it == children_.end()) return;
    if (it->second) delete it->second.data();
    children_.erase(it);
    if (maximized_ == b) maximized_ = nullptr;
}

// Unlike dropChild this leaves maximized_ as it is, so a reload of the same level lays the new
// frame out over the whole viewport again.
void CanvasController::dropAllChildren() {
    for (auto& [b, w] : children_)
        if (w) delete w.data();
    children_.clear();
}

// Carries the block's state over to its widget: place, zoom, selection and visibility. The block
// is the source and is not changed here. While a display is maximized, the other children are
// hidden.
void CanvasController::syncChild(Node* b) {
    auto it = children_.find(b);
    if (it == children_.end() || !it->second) return;
    QWidget* w = it->second;
    const CanvasMetrics& m = options_.metrics;
    QRect r = blockRect(b);
    if (auto* f = qobject_cast<DisplayFrame*>(w)) {
        if (maximized_ == b) {
            // The maximized frame covers the viewport without touching the block's rectangle,
            // which restoreDisplay therefore finds unchanged. The 0 leaves no column for
            // connectors.
            f->setGeometry(view_->viewport()->rect());
            f->layoutToBlock(0);
        } else {
            f->setGeometry(toScreen(r));
            // The connector column scales with the block: 10 units wide at zoom 1.5 gives 15
            // pixels.
            f->layoutToBlock(static_cast<int>(std::lround(m.connectorWidth() * zoom_)));
        }
        f->setVisible(!maximized_ || maximized_ == b);
        f->setSelected(b->flags & kNodeSelected);
        f->refreshCaption();
        return;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        // For a comment, kNodeExploded means that its text is being edited.
        bool editing = b->flags & kNodeExploded;
        // The diagram font follows zoom and the Fonts dialog.
        QFont font = diagramQFont(m.dpiY, zoom_);
        if (e->font() != font) e->setFont(font);
        // Selected: the editor's colours inverted, as a block's body is.
        const bool selected = b->flags & kNodeSelected;
        const QColor base = selected ? QColor(0, 0, 0) : QColor(255, 255, 255);
        // The base colour alone tells whether the palette is current, since the text colour is set
        // together with it.
        if (e->palette().color(QPalette::Base) != base) {
            QPalette pal = e->palette();
            pal.setColor(QPalette::Base, base);
            pal.setColor(QPalette::Text, selected ? QColor(255, 255, 255) : QColor(0, 0, 0));
            e->setPalette(pal);
        }
        e->setGeometry(toScreen(r));
        e->setReadOnly(!editing);
        // Outside editing the mouse goes through the editor to the canvas, so the comment can be
        // handled there like any other block.
        e->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
        e->setVisible(!maximized_);
        return;
    }
    if (auto* s = qobject_cast<SliderBar*>(w)) {
        s->layoutInBlock(m, zoom_);
        s->setVisible(!maximized_);
    }
}

void CanvasController::markViews() {
    // A block "has a view" (its window field is nonzero) exactly while it is
    // a member of the level shown; the core repaints only such blocks during
    // a run, and the code generator asks the same question. The connectors
    // of the opened compound are views of their own on the canvas edges.
    const Node* level = currentCompound();
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        Node* b = static_cast<Node*>(all.items[i]);
        if (!b) continue;
        // Without the test of level, a block with no parent would count as shown whenever no level
        // is open.
        bool shown = b->parent == level && level;
        b->window = shown ? 1 : 0;
        bool edge = b == level && (b->flags & kNodeExploded);
        forEachConnector(b, [&](Wart* w) { w->window = shown || edge ? 1 : 0; });
    }
}

// The cheaper path when only the selection changed. Frames have a selection flag of their own,
// while a comment shows selection through its palette, which syncChild sets. Sliders are skipped.
void CanvasController::refreshSelectionMarks() {
    for (auto& [b, w] : children_) {
        if (!w) continue;
        if (auto* f = qobject_cast<DisplayFrame*>(w.data())) f->setSelected(b->flags & kNodeSelected);
        else if (childWidgetOf(b) == BlockWidget::commentEditor) syncChild(const_cast<Node*>(b));
    }
}

// The marks cover every block of the model, with or without a widget; the second step deals only
// with widgets.
void CanvasController::syncChildren() {
    markViews();
    syncChildWidgets();
}

// Makes children_ match the level's members. With members A and B and widgets for B and C, the
// widget of C is deleted, B's is synced and A gets a new one.
void CanvasController::syncChildWidgets() {
    // Children of blocks that left the level go (their blocks are not
    // touched: they may be gone).
    const List* members = currentMemberList();
    std::unordered_set<const Node*> present;
    if (members)
        for (int i = 0; i < members->curSize; ++i)
            if (hasChildWidget(memberAt(members, i))) present.insert(memberAt(members, i));
    for (auto it = children_.begin(); it != children_.end();) {
        if (!present.count(it->first)) {
            if (it->second) delete it->second.data();
            if (maximized_ == it->first) maximized_ = nullptr;
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
    // makeChild ends with a syncChild of its own, so each block needs just one of the two calls.
    for (const Node* b : present) {
        Node* n = const_cast<Node*>(b);
        if (!children_.count(b)) makeChild(n);
        else syncChild(n);
    }
}

// Null when the block has no child, when the child is not a display frame, or when its widget is
// gone: qobject_cast passes null through.
DisplayFrame* CanvasController::displayFrame(Node* block) const {
    auto it = children_.find(block);
    return it == children_.end() ? nullptr : qobject_cast<DisplayFrame*>(it->second.data());
}

void CanvasController::maximizeDisplay(Node* block) {
    if (!displayFrame(block)) return;
    maximized_ = block;
    if (DisplayFrame* f = displayFrame(block)) f->setMaximized(true);
    // The scroll bars go before the children are synced, because the frame takes the viewport's
    // rectangle and the viewport grows when they disappear.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    syncChildren();
    // The frame is looked up again, since syncChildren can delete widgets.
    if (DisplayFrame* f = displayFrame(block)) f->raise();
    view_->viewport()->update();
}

void CanvasController::restoreDisplay() {
    Node* was = maximized_;
    // Cleared before applyAppearance, which reads it to decide on the scroll bars, the block sizes
    // and which children are visible. The old value is kept to reach the frame.
    maximized_ = nullptr;
    if (DisplayFrame* f = was ? displayFrame(was) : nullptr) f->setMaximized(false);
    applyAppearance();
}

}  // namespace dvx::ui
