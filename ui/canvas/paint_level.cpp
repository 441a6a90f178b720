#include "ui/canvas/paint_level.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/node.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }

bool isWidgetKind(int kind) {
    return kind == kKindPlot || kind == kKindStripChart || kind == kKindMeter || kind == kKindComment;
}

QRect routeBounds(const std::vector<QPoint>& pts) {
    int l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (const QPoint& q : pts) {
        l = std::min(l, q.x());
        r = std::max(r, q.x());
        t = std::min(t, q.y());
        b = std::max(b, q.y());
    }
    return QRect(QPoint(l - 4, t - 4), QPoint(r + 4, b + 4));
}

bool wireIsVector(const Wart* in) {
    return (in->flags & kWartVector) || (in->source && (in->source->flags & kWartVector));
}

}  // namespace

void paintWire(QPainter& p, const Wart* input, const PaintOptions& o, const LevelFrame& frame) {
    if (!o.clip.isEmpty() && input->source && input->source->owner && input->owner &&
        input->source->owner != frame.level && input->owner != frame.level) {
        // A route stays within its two blocks' rectangles widened by the
        // largest jog offset: skip wires far from the area being painted.
        const Node* from = input->source->owner;
        int margin = 3 * o.metrics.dpiStep() * (from->outputs.curSize + 1) + o.metrics.connectorWidth() + 4;
        QRect box = (blockRect(from) | blockRect(input->owner)).adjusted(-margin, -margin, margin, margin);
        if (!box.intersects(o.clip)) return;
    }
    std::vector<QPoint> pts = wireRoute(input, o.metrics, frame, o.straightWires);
    if (pts.size() < 2) return;
    if (!o.clip.isEmpty() && !routeBounds(pts).intersects(o.clip)) return;
    p.setPen(wireIsVector(input) ? o.resources.vectorWirePen : o.resources.wirePen);
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

void paintLevel(QPainter& p, const Node* level, const PaintOptions& o, const QRect& area) {
    if (!level) return;
    const List* members = compoundMembers(level);
    LevelFrame frame{level, area.size(), viewSettings().has(kPrefSnapToGrid)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QRect clip = o.clip.isEmpty() ? area : o.clip;
    p.fillRect(clip, o.resources.windowBackground);
    if (o.wiresHidden || !members) {
        p.restore();
        return;
    }
    // Wires first; every block then covers its rectangle, so wires pass
    // beneath blocks and connectors (the dragged block's wires are drawn
    // by the canvas on top).
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b) continue;
        if (b->control && b->control->source) paintWire(p, b->control, o, frame);
        for (int j = 0; j < b->inputs.curSize; ++j) {
            const Wart* in = wartAt(b->inputs, j);
            if (o.draggedBlock && (b == o.draggedBlock || (in->source && in->source->owner == o.draggedBlock)))
                continue;
            if (o.hideSelected && ((b->flags & kNodeSelected) ||
                                   (in->source && in->source->owner && (in->source->owner->flags & kNodeSelected))))
                continue;
            paintWire(p, in, o, frame);
        }
    }
    if (level->flags & kNodeExploded) {
        for (int j = 0; j < level->outputs.curSize; ++j) paintWire(p, wartAt(level->outputs, j), o, frame);
    }
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b || b == o.draggedBlock) continue;
        if (o.hideSelected && (b->flags & kNodeSelected)) continue;
        QRect r = blockRect(b);
        if (!r.intersects(clip.adjusted(-2 * o.metrics.charWidth, -o.metrics.charHeight,
                                        2 * o.metrics.charWidth, o.metrics.charHeight)))
            continue;
        // Child widgets draw these on the screen; single surfaces draw them here.
        bool covered = !o.singleSurface && isWidgetKind(b->kind);
        if (!covered) {
            p.fillRect(r, o.resources.windowBackground);
            p.save();
            p.translate(r.topLeft());
            paintBlockFace(p, b, o);
            p.restore();
        } else {
            p.fillRect(r, o.resources.windowBackground);
        }
        paintBlockConnectors(p, b, o, frame);
    }
    if (level->flags & kNodeExploded) paintBlockConnectors(p, level, o, frame);
    p.restore();
}

PaintOptions defaultPaintOptions() {
    PaintOptions o;
    int dpi = 96;
    if (QScreen* s = QGuiApplication::primaryScreen()) dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    o.metrics = measureMetrics(dpi, dpi);
    const ViewSettings& v = viewSettings();
    o.resources = buildResources(currentUserColours(), v.has(kPrefColorDisplay), v.widePens,
                                 o.metrics.thickPenWidth());
    o.presentation = v.presentation;
    o.straightWires = v.straightWires;
    return o;
}

}  // namespace dvx::ui
