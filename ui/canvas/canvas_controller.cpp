#include "ui/canvas/canvas_controller.h"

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

#include "app/shell_state.h"
#include "blocks/block_type.h"
#include "blocks/catalogue.h"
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
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }
Node* memberAt(const List* l, int i) { return static_cast<Node*>(l->items[i]); }

bool isDisplayKind(int kind) { return kind == kKindPlot || kind == kKindStripChart || kind == kKindMeter; }
bool hasChildWidget(int kind) { return isDisplayKind(kind) || kind == kKindComment || kind == kKindSlider; }

template <typename Fn>
void forEachConnector(const Node* b, Fn fn) {
    if (b->control) fn(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) fn(wartAt(b->inputs, j));
    for (int j = 0; j < b->outputs.curSize; ++j) fn(wartAt(b->outputs, j));
}

CanvasController* activeController = nullptr;

class ChildPressFilter : public QObject {
public:
    ChildPressFilter(CanvasController* c, QObject* parent) : QObject(parent), controller_(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            return controller_->childPress(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
        return false;
    }

private:
    CanvasController* controller_;
};

}  // namespace

CanvasController::CanvasController(LevelView* view) : view_(view) {
    childFilter_ = new ChildPressFilter(this, view);
}

bool CanvasController::childPress(QWidget* child, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return false;
    if (gesture_ != Gesture::ToolPick && gesture_ != Gesture::Placing) return false;
    QPoint p = view_->viewport()->mapFromGlobal(child->mapToGlobal(e->position().toPoint()));
    if (gesture_ == Gesture::Placing) finishPlacing(p);
    else toolClick(p);
    return true;
}

void CanvasController::installHooks() {
    activeController = this;
    LevelViewHooks& h = levelViewHooks();
    h.showBlock = [](Node* b) {
        if (activeController) activeController->view_->showBlock(b);
    };
    h.hideBlock = [](Node* b) {
        if (activeController) activeController->view_->hideBlock(b);
    };
    h.showCompoundConnectors = [](Node* c) {
        if (activeController) activeController->view_->showCompoundConnectors(c);
    };
    h.hideCompoundConnectors = [](Node* c) {
        if (activeController) activeController->view_->hideCompoundConnectors(c);
    };
    h.applyScroll = [](const std::int16_t* s) {
        if (activeController) activeController->view_->applyScroll(s);
    };
    installBlockSizer();
}

void CanvasController::showBlock(Node* b) {
    makeChild(b);
    view_->viewport()->update();
}

void CanvasController::hideBlock(Node* b) {
    dropChild(b);
    view_->viewport()->update();
}

void CanvasController::resetScroll() {
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    h->setValue(0);
    v->setValue(0);
    suppressShift_ = false;
    storeScrollState();
    view_->viewport()->update();
}

void CanvasController::afterCommand() {
    if (currentCompound() != shownLevel_) {
        levelSwitched();
        return;
    }
    syncChildren();
    view_->viewport()->update();
}

void CanvasController::removeHooks() {
    if (activeController != this) return;
    activeController = nullptr;
    levelViewHooks() = LevelViewHooks{};
    setBlockSizer(nullptr);
}

LevelFrame CanvasController::frame() const {
    return LevelFrame{currentCompound(), view_->viewport()->size(), viewSettings().has(kPrefSnapToGrid)};
}

void CanvasController::status(const QString& s) { emit view_->statusMessage(s); }

void CanvasController::markModified() {
    setDiagramModified(true);
    emit view_->modelChanged();
}

// ---------------------------------------------------------------- appearance

void CanvasController::applyAppearance() {
    QWidget* vp = view_->viewport();
    CanvasMetrics old = options_.metrics;
    bool hadMetrics = shownLevel_ != nullptr || children_.size() > 0;
    options_.metrics = measureMetrics(vp->logicalDpiX(), vp->logicalDpiY());
    const ViewSettings& v = viewSettings();
    options_.resources = buildResources(currentUserColours(), v.has(kPrefColorDisplay), v.widePens,
                                        options_.metrics.thickPenWidth());
    options_.presentation = v.presentation;
    options_.straightWires = v.straightWires;
    setSizerMetrics(options_.metrics);
    applyCaptionSwitches();
    (void)hadMetrics;
    (void)old;
    view_->setHorizontalScrollBarPolicy(v.has(kPrefHorizontalScrollBar) && !maximized_ ? Qt::ScrollBarAlwaysOn
                                                                                     : Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(v.has(kPrefVerticalScrollBar) && !maximized_ ? Qt::ScrollBarAlwaysOn
                                                                                 : Qt::ScrollBarAlwaysOff);
    QPalette pal = vp->palette();
    pal.setColor(QPalette::Window, options_.resources.windowBackground);
    vp->setPalette(pal);
    resizeAll();
    updateScrollRanges();
    syncChildren();
    vp->update();
}

void CanvasController::resizeAll() {
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        Node* b = static_cast<Node*>(all.items[i]);
        if (b && b != maximized_) applyBlockSize(b, options_.metrics);
    }
}

bool CanvasController::zoom(int step) {
    DiagramFont& df = diagramFont();
    int size = df.sizeValue;
    int magnitude = std::abs(size);
    if (step < 0 && magnitude == 2) {
        host().beep();
        return false;
    }
    int newMagnitude = magnitude + step;
    if (newMagnitude < 2) newMagnitude = 2;
    int newSize = size < 0 ? -newMagnitude : newMagnitude;
    CanvasMetrics old = options_.metrics;
    setDiagramFont(newSize, df.face);
    QWidget* vp = view_->viewport();
    CanvasMetrics now = measureMetrics(vp->logicalDpiX(), vp->logicalDpiY());
    if (viewSettings().has(kPrefSnapToGrid)) {
        int oh = std::max(1, old.charHeight / 2), nh = now.charHeight / 2;
        int ow = std::max(1, old.charWidth), nw = now.charWidth;
        const List& all = globalNodes();
        for (int i = 0; i < all.curSize; ++i) {
            Node* b = static_cast<Node*>(all.items[i]);
            QRect r = blockRect(b);
            int x = (r.left() / ow) * nw;
            int y = (r.top() / oh) * nh;
            int w = r.width(), h = r.height();
            if (isDisplayKind(b->kind) || b->kind == kKindComment) {
                w = (w / ow) * nw;
                h = (h / oh) * nh;
            }
            setBlockRect(b, QRect(x, y, w, h));
        }
    }
    applyAppearance();
    return true;
}

// ---------------------------------------------------------------- level

void CanvasController::reloadLevel() {
    dropAllChildren();
    shownLevel_ = currentCompound();
    const List* members = currentMemberList();
    if (members) {
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (b != maximized_) applyBlockSize(b, options_.metrics);
            makeChild(b);
        }
    }
    updateScrollRanges();
    view_->viewport()->update();
}

void CanvasController::levelSwitched() {
    if (currentCompound() == shownLevel_) return;
    if (gesture_ != Gesture::ToolPick) gesture_ = Gesture::Idle;
    maximized_ = nullptr;
    reloadLevel();
    emit view_->levelChanged();
}

void CanvasController::invalidateBlock(Node* block) {
    if (!block) {
        view_->viewport()->update();
        return;
    }
    if (block->parent == currentCompound() || block == currentCompound()) {
        auto it = children_.find(block);
        if (it != children_.end() && it->second) it->second->update();
        view_->viewport()->update(blockRect(block).adjusted(-2, -2, 2, 2));
    }
}

// ---------------------------------------------------------------- children

void CanvasController::makeChild(Node* b) {
    if (!b || !hasChildWidget(b->kind) || children_.count(b)) return;
    if (b->parent != currentCompound()) return;
    QWidget* vp = view_->viewport();
    QWidget* w = nullptr;
    if (isDisplayKind(b->kind)) {
        auto* f = new DisplayFrame(b, vp);
        // Smallest frames: a meter keeps 40 pixels beside its connector
        // column, a plot or strip chart 110; four lines high.
        const CanvasMetrics& m = options_.metrics;
        f->setSmallestSize(QSize(m.connectorWidth() + (b->kind == kKindMeter ? 40 : 110), 4 * m.charHeight));
        if (auto factory = displayContentFactory()) f->setContent(factory(b, f));
        QObject::connect(f, &DisplayFrame::maximizeRequested, view_, [this](Node* n) {
            if (maximized_ == n) restoreDisplay();
            else maximizeDisplay(n);
        });
        QObject::connect(f, &DisplayFrame::restoreRequested, view_, [this](Node*) { restoreDisplay(); });
        QObject::connect(f, &DisplayFrame::closeRequested, view_, [this](Node* n) {
            if (runActive()) {
                host().beep();
                return;
            }
            if (maximized_ == n) restoreDisplay();
            dropChild(n);
            deleteOneBlock(n);
            markModified();
            view_->viewport()->update();
        });
        QObject::connect(f, &DisplayFrame::resizedByUser, view_, [this](Node* n, QSize s) {
            QRect r = blockRect(n);
            r.setSize(s);
            setBlockRect(n, r);
            markModified();
            view_->viewport()->update();
        });
        QObject::connect(f, &DisplayFrame::dragRequested, view_, [this](Node* n, QPoint global) {
            startBlockDrag(n, view_->viewport()->mapFromGlobal(global));
            view_->viewport()->grabMouse();
        });
        w = f;
    } else if (b->kind == kKindComment) {
        auto* e = new QPlainTextEdit(vp);
        e->setPlainText(QString::fromUtf8(b->name ? b->name : ""));
        e->setFont(diagramQFont(options_.metrics.dpiY));
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QObject::connect(e, &QPlainTextEdit::textChanged, view_, [e, b] {
            QString t = e->toPlainText().left(8000);
            setBlockName(b, t.toUtf8().constData());
            setDiagramModified(true);
        });
        w = e;
    } else if (b->kind == kKindSlider) {
        w = new SliderBar(b, vp, [this](Node* n) { invalidateBlock(n); });
    }
    if (!w) return;
    // Presses anywhere on the child's widgets reach the filter first.
    w->installEventFilter(childFilter_);
    for (QWidget* inner : w->findChildren<QWidget*>()) inner->installEventFilter(childFilter_);
    children_[b] = w;
    syncChild(b);
    w->show();
}

void CanvasController::dropChild(Node* b) {
    auto it = children_.find(b);
    if (it == children_.end()) return;
    if (it->second) delete it->second.data();
    children_.erase(it);
    if (maximized_ == b) maximized_ = nullptr;
}

void CanvasController::dropAllChildren() {
    for (auto& [b, w] : children_)
        if (w) delete w.data();
    children_.clear();
}

void CanvasController::syncChild(Node* b) {
    auto it = children_.find(b);
    if (it == children_.end() || !it->second) return;
    QWidget* w = it->second;
    const CanvasMetrics& m = options_.metrics;
    QRect r = blockRect(b);
    if (auto* f = qobject_cast<DisplayFrame*>(w)) {
        if (maximized_ == b) {
            f->setGeometry(view_->viewport()->rect());
            f->layoutToBlock(0);
        } else {
            f->setGeometry(r);
            f->layoutToBlock(m.connectorWidth());
        }
        f->setVisible(!maximized_ || maximized_ == b);
        return;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        bool editing = b->flags & kNodeExploded;
        e->setGeometry(r);
        e->setReadOnly(!editing);
        e->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
        e->setVisible(!maximized_);
        return;
    }
    if (auto* s = qobject_cast<SliderBar*>(w)) {
        s->layoutInBlock(m);
        s->setVisible(!maximized_);
    }
}

void CanvasController::syncChildren() {
    // Children of blocks that left the level go (their blocks are not
    // touched: they may be gone).
    const List* members = currentMemberList();
    std::unordered_set<const Node*> present;
    if (members)
        for (int i = 0; i < members->curSize; ++i)
            if (hasChildWidget(memberAt(members, i)->kind)) present.insert(memberAt(members, i));
    for (auto it = children_.begin(); it != children_.end();) {
        if (!present.count(it->first)) {
            if (it->second) delete it->second.data();
            if (maximized_ == it->first) maximized_ = nullptr;
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Node* b : present) {
        Node* n = const_cast<Node*>(b);
        if (!children_.count(b)) makeChild(n);
        else syncChild(n);
    }
}

DisplayFrame* CanvasController::displayFrame(Node* block) const {
    auto it = children_.find(block);
    return it == children_.end() ? nullptr : qobject_cast<DisplayFrame*>(it->second.data());
}

void CanvasController::maximizeDisplay(Node* block) {
    if (!displayFrame(block)) return;
    maximized_ = block;
    if (DisplayFrame* f = displayFrame(block)) f->setMaximized(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (auto& [b, w] : children_) syncChild(const_cast<Node*>(b));
    if (DisplayFrame* f = displayFrame(block)) f->raise();
    view_->viewport()->update();
}

void CanvasController::restoreDisplay() {
    Node* was = maximized_;
    maximized_ = nullptr;
    if (DisplayFrame* f = was ? displayFrame(was) : nullptr) f->setMaximized(false);
    applyAppearance();
}

// ---------------------------------------------------------------- scrolling

void CanvasController::updateScrollRanges() {
    const CanvasMetrics& m = options_.metrics;
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    h->setMinimum(std::min(h->minimum(), 0));
    v->setMinimum(std::min(v->minimum(), 0));
    if (h->maximum() < m.defaultExtentX()) h->setMaximum(m.defaultExtentX());
    if (v->maximum() < m.defaultExtentY()) v->setMaximum(m.defaultExtentY());
    h->setSingleStep(m.scrollLineX());
    v->setSingleStep(m.scrollLineY());
    h->setPageStep(std::max(1, 4 * view_->viewport()->width() / 5));
    v->setPageStep(std::max(1, 4 * view_->viewport()->height() / 5));
    suppressShift_ = false;
    storeScrollState();
}

void CanvasController::extendScrollRange(int x, int y) {
    if (maximized_) return;
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    int hx = x + h->value(), vy = y + v->value();
    if (hx < h->minimum()) h->setMinimum(hx);
    if (hx > h->maximum()) h->setMaximum(hx);
    if (vy < v->minimum()) v->setMinimum(vy);
    if (vy > v->maximum()) v->setMaximum(vy);
    suppressShift_ = false;
    storeScrollState();
}

void CanvasController::storeScrollState() {
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    std::int16_t* s = treeState().viewScroll;
    s[0] = static_cast<std::int16_t>(h->value());
    s[1] = static_cast<std::int16_t>(h->minimum());
    s[2] = static_cast<std::int16_t>(h->maximum());
    s[3] = static_cast<std::int16_t>(v->value());
    s[4] = static_cast<std::int16_t>(v->minimum());
    s[5] = static_cast<std::int16_t>(v->maximum());
    if (!currentCompound() || currentCompound() == rootCompound()) {
        ScrollState& ms = mainView().scroll;
        ms.hPos = s[0], ms.hMin = s[1], ms.hMax = s[2];
        ms.vPos = s[3], ms.vMin = s[4], ms.vMax = s[5];
    }
    MainView& mv = mainView();
    mv.hScrollShown = view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    mv.vScrollShown = view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    mv.hScrollHeight = view_->horizontalScrollBar()->sizeHint().height();
    mv.vScrollWidth = view_->verticalScrollBar()->sizeHint().width();
}

void CanvasController::applyStoredScroll(const std::int16_t* s) {
    // The level's blocks are stored relative to this position already.
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    const CanvasMetrics& m = options_.metrics;
    h->setRange(std::min<int>(s[1], 0), std::max<int>(s[2], m.defaultExtentX()));
    v->setRange(std::min<int>(s[4], 0), std::max<int>(s[5], m.defaultExtentY()));
    h->setValue(s[0]);
    v->setValue(s[3]);
    suppressShift_ = false;
    if (currentCompound() != shownLevel_) levelSwitched();
}

void CanvasController::scrolled(int dx, int dy) {
    if (suppressShift_) return;
    const List* members = currentMemberList();
    if (members) {
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            b->rect.left = static_cast<std::int16_t>(b->rect.left + dx);
            b->rect.right = static_cast<std::int16_t>(b->rect.right + dx);
            b->rect.top = static_cast<std::int16_t>(b->rect.top + dy);
            b->rect.bottom = static_cast<std::int16_t>(b->rect.bottom + dy);
        }
    }
    for (auto& [b, w] : children_) syncChild(const_cast<Node*>(b));
    storeScrollState();
    view_->viewport()->update();
}

void CanvasController::resized() {
    updateScrollRanges();
    for (auto& [b, w] : children_) syncChild(const_cast<Node*>(b));
}

// ---------------------------------------------------------------- queries

Node* CanvasController::blockAt(QPoint p) const {
    const List* members = currentMemberList();
    if (!members) return nullptr;
    for (int i = members->curSize - 1; i >= 0; --i) {
        Node* b = memberAt(members, i);
        QRect r = blockRect(b);
        if (p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height())
            return b;
    }
    return nullptr;
}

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

// ---------------------------------------------------------------- painting

QRect CanvasController::wireArea(const Node* b) const {
    LevelFrame f = frame();
    QRect area = blockRect(b).adjusted(-2, -2, 2, 2);
    auto add = [&](const Wart* in) {
        std::vector<QPoint> pts = wireRoute(in, options_.metrics, f, options_.straightWires);
        for (const QPoint& q : pts) area |= QRect(q - QPoint(4, 4), QSize(9, 9));
    };
    if (b->control) add(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) add(wartAt(b->inputs, j));
    for (int j = 0; j < b->outputs.curSize; ++j) {
        const Wart* o = wartAt(b->outputs, j);
        for (int k = 0; k < o->targets.curSize; ++k) add(static_cast<const Wart*>(o->targets.items[k]));
    }
    return area;
}

void CanvasController::renderDragBackground() {
    QWidget* vp = view_->viewport();
    qreal dpr = vp->devicePixelRatioF();
    dragBackground_ = QPixmap(vp->size() * dpr);
    dragBackground_.setDevicePixelRatio(dpr);
    QPainter p(&dragBackground_);
    PaintOptions o = options_;
    o.draggedBlock = dragBlock_;
    paintLevel(p, currentCompound(), o, vp->rect());
}

std::vector<QPoint> CanvasController::rubberWire() const {
    LevelFrame f = frame();
    QPoint start = connectorTip(wireStart_, options_.metrics, f);
    bool rot = connectorRotated(wireStart_);
    if (actsAsInput(wireStart_)) return flexWireRoute(wirePoint_, start, false, rot, 0, 0, 0, options_.straightWires);
    return flexWireRoute(start, wirePoint_, rot, false, 0, 0, 0, options_.straightWires);
}

void CanvasController::paint(QPaintEvent* e) {
    if (currentCompound() != shownLevel_) levelSwitched();
    QWidget* vp = view_->viewport();
    QPainter p(vp);
    PaintOptions o = options_;
    o.clip = e->rect();
    const Node* level = currentCompound();
    LevelFrame f = frame();
    if (maximized_) {
        p.fillRect(e->rect(), o.resources.windowBackground);
        return;
    }
    if (gesture_ == Gesture::BlockDrag && dragBlock_ && !dragBackground_.isNull()) {
        p.drawPixmap(e->rect(), dragBackground_,
                     QRectF(QPointF(e->rect().topLeft()) * dragBackground_.devicePixelRatio(),
                            QSizeF(e->rect().size()) * dragBackground_.devicePixelRatio()));
        // The dragged block's wires in the rubber pen, then the block.
        auto rubber = [&](const Wart* in) {
            std::vector<QPoint> pts = wireRoute(in, o.metrics, f, o.straightWires);
            if (pts.size() < 2) return;
            bool vec = (in->flags & kWartVector) || (in->source && (in->source->flags & kWartVector));
            p.setPen(vec ? o.resources.vectorRubberPen : o.resources.rubberPen);
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        };
        const Node* b = dragBlock_;
        if (b->control) rubber(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) rubber(wartAt(b->inputs, j));
        for (int j = 0; j < b->outputs.curSize; ++j) {
            const Wart* w = wartAt(b->outputs, j);
            for (int k = 0; k < w->targets.curSize; ++k) rubber(static_cast<const Wart*>(w->targets.items[k]));
        }
        QRect r = blockRect(b);
        if (!hasChildWidget(b->kind) || b->kind == kKindSlider) {
            p.fillRect(r, o.resources.windowBackground);
            p.save();
            p.translate(r.topLeft());
            paintBlockFace(p, b, o);
            p.restore();
        }
        paintBlockConnectors(p, b, o, f);
        return;
    }
    o.hideSelected = gesture_ == Gesture::GroupDrag;
    paintLevel(p, level, o, vp->rect());
    // Overlays: the rubber wire, the band, outlines.
    if (gesture_ == Gesture::WireDrag && wireStart_) {
        std::vector<QPoint> pts = rubberWire();
        bool vec = wireStart_->flags & kWartVector;
        p.setPen(vec ? o.resources.vectorRubberPen : o.resources.rubberPen);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    } else if (gesture_ == Gesture::RubberBand) {
        p.setPen(o.resources.rubberPen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(bandFrom(anchor_, pointer_));
    } else if (gesture_ == Gesture::GroupDrag || gesture_ == Gesture::Placing) {
        p.setPen(o.resources.rubberPen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(outline_.translated(pointer_));
    }
}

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
    QPoint p = e->position().toPoint();
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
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
            Node* copy = cloneBlock(b);
            if (!copy) return;
            placingBlock_ = copy;
            placingPaste_ = false;
            outline_ = QRect(QPoint(0, 0), blockRect(copy).size());
            pointer_ = p;
            gesture_ = Gesture::Placing;
            makeChild(copy);
            view_->viewport()->update();
            return;
        }
        if (mods == Qt::ShiftModifier) {
            if (isSelected(b)) deselectBlock(b);
            else selectBlock(b);
            view_->viewport()->update();
            return;
        }
        if (b == maximized_) return;
        markModified();
        if (isSelected(b)) {
            startGroupDrag(p);
            return;
        }
        startBlockDrag(b, p);
        return;
    }
    // The canvas background.
    if (mods == Qt::ShiftModifier) {
        const List* members = currentMemberList();
        if (members)
            for (int i = 0; i < members->curSize; ++i) {
                Node* b = memberAt(members, i);
                if (isSelected(b)) deselectBlock(b);
                else selectBlock(b);
            }
        view_->viewport()->update();
        return;
    }
    if (mods & Qt::ControlModifier) {
        if (goUp()) levelSwitched();
        return;
    }
    anchor_ = pointer_ = p;
    gesture_ = Gesture::RubberBand;
}

void CanvasController::rightPress(QMouseEvent* e, bool doubleClick) {
    QPoint p = e->position().toPoint();
    bool ctrl = e->modifiers() & Qt::ControlModifier;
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
        b->flags ^= kNodeExploded;
        syncChild(b);
        auto it = children_.find(b);
        if (b->flags & kNodeExploded) {
            if (it != children_.end() && it->second) it->second->setFocus();
        } else {
            view_->setFocus();
        }
        return;
    }
    blockRightClick(b, e);
    (void)ctrl;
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
    markModified();
    view_->viewport()->update();
}

void CanvasController::toggleSumSign(Wart* w) {
    w->label = w->label == '-' ? '+' : '-';
    markModified();
    view_->viewport()->update(blockRect(w->owner).adjusted(-2 * options_.metrics.charWidth, -options_.metrics.charHeight,
                                                           2 * options_.metrics.charWidth, options_.metrics.charHeight));
}

void CanvasController::pointerMove(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    QWidget* vp = view_->viewport();
    switch (gesture_) {
    case Gesture::WireDrag: {
        std::vector<QPoint> before = rubberWire();
        wirePoint_ = p;
        std::vector<QPoint> after = rubberWire();
        QRect r;
        for (const QPoint& q : before) r |= QRect(q - QPoint(4, 4), QSize(9, 9));
        for (const QPoint& q : after) r |= QRect(q - QPoint(4, 4), QSize(9, 9));
        vp->update(r);
        break;
    }
    case Gesture::BlockDrag:
        blockDragTo(p);
        break;
    case Gesture::RubberBand: {
        QRect before = bandFrom(anchor_, pointer_);
        pointer_ = p;
        vp->update((before | bandFrom(anchor_, pointer_)).adjusted(-2, -2, 2, 2));
        break;
    }
    case Gesture::GroupDrag:
    case Gesture::Placing: {
        QRect before = outline_.translated(pointer_);
        pointer_ = p;
        vp->update((before | outline_.translated(pointer_)).adjusted(-2, -2, 2, 2));
        break;
    }
    default: {
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (gesture_ == Gesture::ToolPick) shape = Qt::CrossCursor;
        else if (connectorAt(p)) shape = Qt::UpArrowCursor;
        else if (blockAt(p)) shape = Qt::SizeFDiagCursor;
        if (vp->cursor().shape() != shape) vp->setCursor(shape);
        break;
    }
    }
}

void CanvasController::leftRelease(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    switch (gesture_) {
    case Gesture::WireDrag:
        finishWireDrag(p);
        break;
    case Gesture::BlockDrag: {
        blockDragTo(p);
        if (QWidget::mouseGrabber() == view_->viewport()) view_->viewport()->releaseMouse();
        Node* b = dragBlock_;
        dragBlock_ = nullptr;
        dragBackground_ = QPixmap();
        gesture_ = Gesture::Idle;
        QRect r = blockRect(b);
        extendScrollRange(r.right(), r.bottom());
        view_->viewport()->update();
        break;
    }
    case Gesture::GroupDrag:
        finishGroupDrag(p);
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
        view_->viewport()->update(old);
    } else {
        wireStart_ = c;
    }
    gesture_ = Gesture::WireDrag;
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
    markModified();
    view_->viewport()->update();
}

void CanvasController::startBlockDrag(Node* b, QPoint p) {
    dragBlock_ = b;
    grabOffset_ = p - blockRect(b).topLeft();
    gesture_ = Gesture::BlockDrag;
    renderDragBackground();
    view_->viewport()->update(wireArea(b));
}

void CanvasController::blockDragTo(QPoint p) {
    if (!dragBlock_) return;
    QRect before = wireArea(dragBlock_);
    QPoint q(std::max(0, p.x()), std::max(0, p.y()));
    moveBlock(dragBlock_, q - grabOffset_);
    syncChild(dragBlock_);
    view_->viewport()->update(before | wireArea(dragBlock_));
}

void CanvasController::moveBlock(Node* b, QPoint p) {
    if (viewSettings().has(kPrefSnapToGrid)) p = snapPoint(p, options_.metrics);
    QRect r = blockRect(b);
    r.moveTopLeft(p);
    setBlockRect(b, r);
}

void CanvasController::startGroupDrag(QPoint p) {
    QRect bound;
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (isSelected(b)) bound |= blockRect(b);
        }
    outline_ = bound.translated(-p);
    groupPress_ = p;
    pointer_ = p;
    gesture_ = Gesture::GroupDrag;
    for (auto& [b, w] : children_)
        if (w && isSelected(b)) w->hide();
    view_->viewport()->update();
}

void CanvasController::finishGroupDrag(QPoint p) {
    QPoint delta = p - groupPress_;
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (!isSelected(b)) continue;
            moveBlock(b, blockRect(b).topLeft() + delta);
            QRect r = blockRect(b);
            extendScrollRange(r.right(), r.bottom());
        }
    gesture_ = Gesture::Idle;
    syncChildren();
    for (auto& [b, w] : children_)
        if (w) w->show();
    syncChildren();
    view_->viewport()->update();
}

void CanvasController::finishRubberBand(QPoint p) {
    pointer_ = p;
    QRect band = bandFrom(anchor_, p);
    gesture_ = Gesture::Idle;
    deselectAll();
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (bandMeets(band, blockRect(b))) selectBlock(b);
        }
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
    gesture_ = Gesture::Idle;
    if (!placingPaste_) status(QString());
    if (placingPaste_) {
        placingPaste_ = false;
        QPoint q = viewSettings().has(kPrefSnapToGrid) ? snapPoint(p, options_.metrics) : p;
        pasteAt(q.x(), q.y());
        syncChildren();
    } else if (placingBlock_) {
        moveBlock(placingBlock_, p);
        syncChild(placingBlock_);
        QRect r = blockRect(placingBlock_);
        extendScrollRange(r.right(), r.bottom());
        placingBlock_ = nullptr;
    }
    markModified();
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
    }
    if (gesture_ == Gesture::ToolPick) {
        endTool();
        return;
    }
    if (gesture_ == Gesture::BlockDrag) dragBackground_ = QPixmap();
    dragBlock_ = nullptr;
    wireStart_ = nullptr;
    placingPaste_ = false;
    gesture_ = Gesture::Idle;
    syncChildren();
    for (auto& [b, w] : children_)
        if (w) w->show();
    view_->viewport()->update();
}

void CanvasController::selectAll() {
    const List* members = currentMemberList();
    if (!members) return;
    for (int i = 0; i < members->curSize; ++i) selectBlock(memberAt(members, i));
    view_->viewport()->update();
}

// ---------------------------------------------------------------- tools

void CanvasController::setTool(Tool tool) {
    if (gesture_ != Gesture::Idle && gesture_ != Gesture::ToolPick) cancelGesture();
    tool_ = tool;
    if (tool == Tool::Pointer) {
        gesture_ = Gesture::Idle;
        view_->viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    gesture_ = Gesture::ToolPick;
    view_->viewport()->setCursor(Qt::CrossCursor);
}

void CanvasController::endTool() {
    tool_ = Tool::Pointer;
    gesture_ = Gesture::Idle;
    view_->viewport()->setCursor(Qt::ArrowCursor);
    emit view_->toolEnded();
}

bool CanvasController::applyToolTo(Tool tool, Node* b) {
    bool changed = false;
    switch (tool) {
    case Tool::AddInput: changed = addInputConnector(b); break;
    case Tool::AddOutput: changed = addOutputConnector(b); break;
    case Tool::RemoveInput: changed = removeInputConnector(b); break;
    case Tool::RemoveOutput: changed = removeOutputConnector(b); break;
    case Tool::ToggleControl:
        toggleControlConnector(b);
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
        dropChild(b);
        deleteOneBlock(b);
        syncChildren();
        changed = true;
        break;
    default: return false;
    }
    if (changed) {
        if (tool != Tool::DeleteOneBlock && tool != Tool::DissolveCompound) {
            applyBlockSize(b, options_.metrics);
            syncChild(b);
        }
        markModified();
    }
    view_->viewport()->update();
    return changed;
}

void CanvasController::toolClick(QPoint p) {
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
    Tool t = tool_;
    applyToolTo(t, b);
    if (t == Tool::Rename) endTool();
}

}  // namespace dvx::ui
