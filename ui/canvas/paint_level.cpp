/*
 * Paints a level's wires first and its blocks with their connectors over them, and measures the
 * rectangle that painting covers. paintLevel builds a LevelFrame from the level, the area's size
 * and the snap setting, then hands it with one wire layout to the helpers for wires and blocks.
 * paintLevelOnSurface wraps paintLevel for paper and pictures: it measures with boundsIn, sets the
 * clip from the result, then scales and shifts the painter. Measuring and painting both take
 * routes from levelWireLayout, so they agree only when given the same metrics, frame and
 * straight-wire setting.
 */
#include "ui/canvas/paint_level.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/node.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/view_settings.h"
#include "ui/canvas/wire_router.h"

namespace dvx::ui {
namespace {

Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }

// Display frames and comment editors cover the block's face on screen.
bool hasCoveringWidget(const Node* b) {
    const BlockWidget w = behaviorOf(b).widget;
    return isDisplayFrame(w) || w == BlockWidget::commentEditor;
}

// Needs at least one point, since it starts from pts[0]; the caller has already dropped routes
// shorter than two. The margin of 4 leaves room for the pen: a route from (10,20) to (50,20) gives
// the corners (6,16) and (54,24).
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

// A flag at either end is enough. The source is tested first because an input may have none.
bool wireIsVector(const Wart* in) {
    return (in->flags & kWartVector) || (in->source && (in->source->flags & kWartVector));
}

}  // namespace

void paintWireRoute(QPainter& p, const Wart* input, const std::vector<QPoint>& pts, const PaintOptions& o) {
    if (pts.size() < 2) return;
    QPen pen = wireIsVector(input) ? o.resources.vectorWirePen : o.resources.wirePen;
    // The pen is a copy, so widening it leaves the shared resources alone. A pen of width 1
    // becomes 3, and one of width 3 becomes 5.
    if (o.selectionMarks && input == o.selectedWire) pen.setWidth(std::max(3, pen.width() + 2));
    p.setPen(pen);
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

namespace {
void paintRoutedWire(QPainter& p, const Wart* input, const PaintOptions& o, const LevelFrame& frame,
                     const WireLayout& layout) {
    (void)frame;
    // Two culling steps: the layout's own test comes before the route is looked up, then the
    // bounds of the actual points decide. An empty clip skips both, so the wire is drawn wherever
    // it lies.
    if (!o.clip.isEmpty() && !layout.mayMeet(input, o.clip)) return;
    const std::vector<QPoint>* pts = layout.find(input);
    if (!pts || pts->size() < 2) return;
    if (!o.clip.isEmpty() && !routeBounds(*pts).intersects(o.clip)) return;
    paintWireRoute(p, input, *pts, o);
}
}  // namespace

void paintWire(QPainter& p, const Wart* input, const PaintOptions& o, const LevelFrame& frame) {
    paintRoutedWire(p, input, o, frame, levelWireLayout(frame.level, o.metrics, frame, o.straightWires));
}

void paintLevelBlock(QPainter& p, const Node* b, const PaintOptions& o, const LevelFrame& frame) {
    QRect r = blockRect(b);
    // Child widgets draw these on the screen; single surfaces draw them here.
    bool covered = !o.singleSurface && hasCoveringWidget(b);
    // Filled even when a child widget covers the face, and in canvas coordinates, before the
    // painter moves. The face is then painted with its origin at the block's corner, and the
    // connectors after the restore, in canvas coordinates again.
    p.fillRect(r, o.resources.windowBackground);
    if (!covered) {
        p.save();
        p.translate(r.topLeft());
        paintBlockFace(p, b, o);
        p.restore();
    }
    paintBlockConnectors(p, b, o, frame);
}

void paintLevel(QPainter& p, const Node* level, const PaintOptions& o, const QRect& area) {
    if (!level) return;
    const List* members = compoundMembers(level);
    LevelFrame frame{level, area.size(), viewSettings().has(kPrefSnapToGrid)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QRect clip = o.clip.isEmpty() ? area : o.clip;
    if (o.fillBackground) p.fillRect(clip, o.resources.windowBackground);
    // The background is already filled here, so hiding the wires still clears the area. The early
    // return needs its own restore to match the save above.
    if (o.wiresHidden || !members) {
        p.restore();
        return;
    }
    // Wires first; every block then covers its rectangle, so wires pass
    // beneath blocks and connectors (the dragged block's wires are drawn
    // by the canvas on top).
    auto selectedEnd = [](const Node* n) { return n && (n->flags & kNodeSelected); };
    const WireLayout& layout = levelWireLayout(level, o.metrics, frame, o.straightWires);
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b) continue;
        // Leaves out unconnected inputs, and wires with either end on the dragged block or, under
        // hideSelected, on a selected one. Testing both ends matters because a wire is reached
        // only through the block it enters.
        auto wire = [&](const Wart* in) {
            if (!in || !in->source) return;
            const Node* from = in->source->owner;
            if (o.draggedBlock && (b == o.draggedBlock || from == o.draggedBlock)) return;
            if (o.hideSelected && (selectedEnd(b) || selectedEnd(from))) return;
            paintRoutedWire(p, in, o, frame, layout);
        };
        wire(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) wire(wartAt(b->inputs, j));
    }
    // Seen from inside an opened compound, its own outputs are where wires end. They belong to the
    // level, not to a member, so the loop above does not reach them.
    if (level->flags & kNodeExploded) {
        for (int j = 0; j < level->outputs.curSize; ++j) paintRoutedWire(p, wartAt(level->outputs, j), o, frame, layout);
    }
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b || b == o.draggedBlock) continue;
        if (o.hideSelected && (b->flags & kNodeSelected)) continue;
        QRect r = blockRect(b);
        // The clip is widened because connectors and labels can reach past a block's rectangle.
        // With a character 8 wide and 16 high, a block up to 16 pixels outside the clip on any
        // side is still painted.
        if (!r.intersects(clip.adjusted(-2 * o.metrics.charWidth, -o.metrics.charHeight,
                                        2 * o.metrics.charWidth, o.metrics.charHeight)))
            continue;
        paintLevelBlock(p, b, o, frame);
    }
    if (level->flags & kNodeExploded) paintBlockConnectors(p, level, o, frame);
    p.restore();
}

// Changes the pens in place, naming each one, so a pen added to DrawResources keeps its mode until
// it is listed here. At scale 6.25 a pen of width 1 then covers about 6 device pixels instead of
// 1.
void drawPensToScale(DrawResources& r) {
    for (QPen* pen : {&r.wirePen, &r.vectorWirePen, &r.erasePen, &r.vectorErasePen, &r.rubberPen,
                      &r.vectorRubberPen, &r.blackPen, &r.iconPen, &r.tracePens[0], &r.tracePens[1],
                      &r.tracePens[2], &r.tracePens[3]})
        pen->setCosmetic(false);
}

PaintOptions defaultPaintOptions() {
    PaintOptions o;
    int dpi = 96;
    // The vertical resolution, rounded to a whole number, serves both directions. Without a
    // primary screen the 96 above stands.
    if (QScreen* s = QGuiApplication::primaryScreen()) dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    o.metrics = measureMetrics(dpi, dpi);
    const ViewSettings& v = viewSettings();
    o.resources = buildResources(currentUserColours(), v.has(kPrefColorDisplay), v.widePens,
                                 o.metrics.thickPenWidth());
    o.presentation = v.presentation;
    o.straightWires = v.straightWires;
    return o;
}

namespace {

// The painter is created on the first call, so it exists whenever one is installed, even during
// static initialization. It starts empty, and calling an empty std::function throws, so test it
// before use.
DisplayFacePainter& installedDisplayFacePainter() {
    static DisplayFacePainter painter;
    return painter;
}

const List* levelMembers(const Node* level) { return level ? compoundMembers(level) : nullptr; }

}  // namespace

void setDisplayFacePainter(DisplayFacePainter painter) { installedDisplayFacePainter() = std::move(painter); }
const DisplayFacePainter& displayFacePainter() { return installedDisplayFacePainter(); }

namespace {

// Bounds with the frame given (its client size matters only to an opened
// compound's own connectors).
QRect boundsIn(const Node* level, const PaintOptions& o, const LevelFrame& frame) {
    const List* members = levelMembers(level);
    QRect bounds;
    if (!members) return bounds;
    const CanvasMetrics& m = o.metrics;
    // Presentation labels stand a character left of and above their
    // connector; wires' jogs stay within the route's own points.
    const int labelX = m.charWidth, labelY = m.charHeight / 3;
    const WireLayout& layout = levelWireLayout(level, m, frame, o.straightWires);
    // Each point adds a 5 by 5 square centred on it: (10,20) covers (8,18) to (12,22). Uniting the
    // squares of the points also covers the segments between them, because the result is one
    // rectangle.
    auto addWire = [&](const Wart* in) {
        if (const std::vector<QPoint>* pts = layout.find(in))
            for (const QPoint& q : *pts) bounds |= QRect(q - QPoint(2, 2), QSize(5, 5));
    };
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b) continue;
        // A display's frame on paper is drawn one pixel outside its body.
        bounds |= blockRect(b).adjusted(-labelX, -labelY, labelX, 1);
        if (b->control) addWire(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) addWire(wartAt(b->inputs, j));
    }
    if (level->flags & kNodeExploded) {
        for (int j = 0; j < level->outputs.curSize; ++j) addWire(wartAt(level->outputs, j));
        // These boxes depend on the frame's client size, so for an opened compound the result
        // changes with the frame passed in.
        auto addBox = [&](const Wart* w) { bounds |= connectorBox(w, m, frame); };
        if (level->control) addBox(level->control);
        for (int j = 0; j < level->inputs.curSize; ++j) addBox(wartAt(level->inputs, j));
        for (int j = 0; j < level->outputs.curSize; ++j) addBox(wartAt(level->outputs, j));
    }
    return bounds;
}

PaintOptions surfaceOptions(const SurfacePaint& how) {
    PaintOptions o = defaultPaintOptions();
    const ViewSettings& v = viewSettings();
    // Replaces the resources just built by defaultPaintOptions: colour is used only when both the
    // caller and the stored preference allow it.
    o.resources = buildResources(currentUserColours(), how.colour && v.has(kPrefColorDisplay), v.widePens,
                                 o.metrics.thickPenWidth());
    // One-pixel pens are cosmetic on the screen; on a scaled surface they
    // are a canvas pixel wide like everything else.
    drawPensToScale(o.resources);
    o.singleSurface = true;
    o.selectionMarks = how.selectionMarks;
    o.fillBackground = how.fillBackground;
    return o;
}

}  // namespace

QRect levelBounds(const Node* level) {
    PaintOptions o = defaultPaintOptions();
    const QRect blocks = boundsIn(level, o, LevelFrame{level, QSize(), viewSettings().has(kPrefSnapToGrid)});
    // The first pass has no client size, so it only finds how far the level extends; the second
    // lays an opened compound's connectors along that size. QRect's right() is the last pixel
    // inside, hence the + 1: a right edge of 109 gives a width of 110.
    QSize client = blocks.isEmpty() ? QSize() : QSize(blocks.right() + 1, blocks.bottom() + 1);
    return boundsIn(level, o, LevelFrame{level, client, viewSettings().has(kPrefSnapToGrid)});
}

void paintLevelOnSurface(QPainter& p, const Node* level, const SurfacePaint& how) {
    if (!level) return;
    PaintOptions o = surfaceOptions(how);
    const bool snap = viewSettings().has(kPrefSnapToGrid);
    QSize client = how.levelArea;
    if (client.isEmpty()) {
        QRect b = boundsIn(level, o, LevelFrame{level, QSize(), snap});
        // The client area starts at (0,0), so a level lying wholly left of or above it would give
        // a size below 1; the limits keep the area from being empty.
        client = b.isEmpty() ? QSize(1, 1) : QSize(std::max(1, b.right() + 1), std::max(1, b.bottom() + 1));
    }
    const QRect area(QPoint(0, 0), client);
    // Everything of the level is drawn: nothing is culled against a screen.
    o.clip = boundsIn(level, o, LevelFrame{level, client, snap}) | area;
    p.save();
    // Scaling before translating makes the device point scale * (canvas - origin). With scale 6.25
    // and origin (40,20), canvas point (56,20) lands at (100,0); in the other order the origin
    // would be subtracted unscaled.
    p.scale(how.scale, how.scale);
    p.translate(-how.origin);
    paintLevel(p, level, o, area);
    p.restore();
}

}  // namespace dvx::ui
