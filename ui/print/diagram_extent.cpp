/*
 * Unites the rectangles of a level's blocks, connectors and wire routes, all in canvas
 * coordinates, and adds the margin on request. The results depend on the rectangles and opened
 * mark the model holds at the time of the call, so a caller that changes these for a page has to
 * mind the order.
 */
#include "ui/print/diagram_extent.h"

#include <algorithm>
#include <vector>

#include "model/extensions.h"
#include "model/node.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

const Wart* wartAt(const List& l, int i) { return static_cast<const Wart*>(l.items[i]); }

}  // namespace

QRect diagramExtent(const Node* level, const PaintOptions& o, QSize client) {
    QRect extent;
    const List* members = level ? compoundMembers(level) : nullptr;
    if (!members) return extent;
    const CanvasMetrics& m = o.metrics;
    const LevelFrame frame{level, client, viewSettings().has(kPrefSnapToGrid)};
    // A wire's pen is a pixel or two wide around its route.
    auto addWire = [&](const Wart* in) {
        // Each route point counts as a 3 x 3 square: (10, 20) covers (9, 19) to (11, 21). The
        // union also encloses the straight segments between the points.
        for (const QPoint& q : wireRoute(in, m, frame, o.straightWires)) extent |= QRect(q - QPoint(1, 1), QSize(3, 3));
    };
    auto addConnector = [&](const Wart* w) { extent |= connectorBox(w, m, frame); };
    auto addConnectors = [&](const Node* b) {
        if (b->control) addConnector(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) addConnector(wartAt(b->inputs, j));
        for (int j = 0; j < b->outputs.curSize; ++j) addConnector(wartAt(b->outputs, j));
    };
    for (int i = 0; i < members->curSize; ++i) {
        const Node* b = static_cast<const Node*>(members->items[i]);
        if (!b) continue;
        QRect r = blockRect(b);
        // Presentation labels stand a character left of and above their
        // connector.
        if (o.presentation) r.adjust(-m.charWidth, -m.charHeight / 3, m.charWidth, 0);
        extent |= r;
        addConnectors(b);
        // A wire is taken from its receiving end, so a member's outputs add only their connector
        // boxes.
        if (b->control) addWire(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) addWire(wartAt(b->inputs, j));
    }
    // Seen from inside an opened compound, its outputs are the receiving ends, so here the wires
    // come from the outputs and not from the inputs.
    if (level->flags & kNodeExploded) {
        addConnectors(level);
        for (int j = 0; j < level->outputs.curSize; ++j) addWire(wartAt(level->outputs, j));
    }
    return extent;
}

int extentMargin(const CanvasMetrics& m) { return std::max(1, m.charWidth); }

// With a charWidth of 8, an extent of 200 x 100 at (40, 30) becomes 216 x 116 at (32, 22), and an
// empty one gives 16 x 16. The corner can be negative.
QRect croppedRect(const Node* level, const PaintOptions& o, QSize client) {
    const int margin = extentMargin(o.metrics);
    const QRect extent = diagramExtent(level, o, client);
    if (extent.isEmpty()) return QRect(0, 0, 2 * margin, 2 * margin);
    return extent.adjusted(-margin, -margin, margin, margin);
}

}  // namespace dvx::ui
