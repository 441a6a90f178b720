#include "ui/canvas/gestures/group_drag.h"

#include <QPainter>
#include <QWidget>

#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

void GroupDrag::begin(Node* clicked, QPoint p) {
    clicked_ = clicked;
    const List* members = currentMemberList();
    if (members)
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            if (isSelected(b)) start_.emplace_back(b, blockRect(b).topLeft());
        }
    press_ = p;
    // The group's inner wires keep the routes they have now.
    const LevelFrame f = c_.frame();
    const WireLayout& layout = levelWireLayout(currentCompound(), c_.metrics(), f, c_.options().straightWires);
    for (const auto& [b, at] : start_) {
        auto keep = [&](const Wart* in) {
            if (!in || !in->source || !in->source->owner || in->source->owner == f.level) return;
            if (!(in->source->owner->flags & kNodeSelected)) return;
            if (const std::vector<QPoint>* r = layout.find(in)) innerRoutes_.emplace(in, *r);
        };
        keep(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) keep(wartAt(b->inputs, j));
    }
    scene_ = std::make_unique<DragScene>(c_, nullptr, true);
    c_.capturePointer();
    // The rest of the level as it stays, painted once; the group and its
    // wires are drawn over it at every step.
    scene_->renderBackground(nullptr, true);
    c_.viewport()->update();
}

void GroupDrag::moveBy(QPoint delta) {
    for (auto& [b, at] : start_) {
        QRect r = blockRect(b);
        r.moveTopLeft(at + delta);
        setBlockRect(b, r);
    }
    c_.syncSelectedChildren();
}

void GroupDrag::move(QPoint p) {
    moveBy(p - press_);
    c_.viewport()->update();
}

bool GroupDrag::release(QPoint p) {
    // Every block lands where the pointer took it, then snaps on its own
    // (a click leaves the group where it was); the group moves as one edit.
    const QPoint delta = p - press_;
    const bool snap = delta != QPoint(0, 0) && viewSettings().has(kPrefSnapToGrid);
    std::vector<std::pair<Node*, QPoint>> places;
    for (auto& [b, at] : start_) places.emplace_back(b, snap ? snapPoint(at + delta, c_.metrics()) : at + delta);
    moveBy(QPoint(0, 0));
    c_.placeBlocks(places, "Move", false);
    return true;
}

void GroupDrag::ended(QPoint p) {
    c_.syncChildren();
    c_.viewport()->update();
    c_.selectIfClicked(clicked_, press_, p);
}

void GroupDrag::cancel() { moveBy(QPoint(0, 0)); }

void GroupDrag::zoomChanged() { scene_->dropBackground(); }

void GroupDrag::adjust(PaintOptions& o) const { o.hideSelected = true; }

std::vector<QRect> GroupDrag::movingRects() const {
    std::vector<QRect> out;
    for (const auto& [b, at] : start_) out.push_back(blockRect(b));
    return out;
}

std::optional<std::vector<QPoint>> GroupDrag::route(const Wart* in) const {
    if (start_.empty()) return std::nullopt;
    const LevelFrame f = c_.frame();
    const Node* to = in ? in->owner : nullptr;
    const Node* from = in && in->source ? in->source->owner : nullptr;
    const bool toMoves = to && to != f.level && (to->flags & kNodeSelected);
    const bool fromMoves = from && from != f.level && (from->flags & kNodeSelected);
    const QPoint delta = blockRect(start_.front().first).topLeft() - start_.front().second;
    if (toMoves && fromMoves) {
        // Inside the group: the route it had, moved with the group.
        auto it = innerRoutes_.find(in);
        if (it == innerRoutes_.end()) return std::vector<QPoint>{};
        std::vector<QPoint> pts = it->second;
        for (QPoint& q : pts) q += delta;
        return pts;
    }
    if (toMoves || fromMoves)
        return scene_->movingRoute(in, blockRect(start_.front().first).topLeft(), movingRects());
    return std::nullopt;
}

bool GroupDrag::paintInstead(QPainter& p, PaintOptions& o, QPaintEvent* e) {
    if (!scene_->hasBackground()) return false;
    scene_->paintBackground(p, e, c_.zoomFactor());
    // The wires with an end in the group, then the group's blocks, all at
    // their places of this step.
    const LevelFrame f = c_.frame();
    QRect clip = o.clip.adjusted(-2 * o.metrics.charWidth, -o.metrics.charHeight, 2 * o.metrics.charWidth,
                                 o.metrics.charHeight);
    auto wire = [&](const Wart* in) {
        std::vector<QPoint> pts = c_.routeNow(in);
        if (pts.size() < 2) return;
        QRect box = QRect(pts.front(), pts.front());
        for (const QPoint& q : pts) box |= QRect(q, q);
        if (!box.adjusted(-4, -4, 4, 4).intersects(clip)) return;
        paintWireRoute(p, in, pts, o);
    };
    for (const auto& [b, at] : start_) {
        if (b->control && b->control->source) wire(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j)
            if (wartAt(b->inputs, j)->source) wire(wartAt(b->inputs, j));
        for (int j = 0; j < b->outputs.curSize; ++j) {
            const Wart* w = wartAt(b->outputs, j);
            for (int k = 0; k < w->targets.curSize; ++k) {
                const Wart* t = static_cast<const Wart*>(w->targets.items[k]);
                // Wires inside the group are drawn once, from their input's side.
                if (t->owner && !(t->owner->flags & kNodeSelected)) wire(t);
            }
        }
    }
    for (const auto& [b, at] : start_)
        if (blockRect(b).intersects(clip)) paintLevelBlock(p, b, o, f);
    return true;
}

}  // namespace dvx::ui
