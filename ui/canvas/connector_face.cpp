/*
 * Draws the connector tabs along a block's edges. paintBlockConnectors goes through a node's
 * control, input and output connectors, drops those outside the clip, shifts the painter to the
 * box of each one left and has paintConnectorFace draw it in box-local coordinates. Presentation
 * mode affects both steps: an ordinary output shrinks to a plain wire stub, and a label is drawn
 * outside the box by the caller instead of inside it with the face.
 */
#include "ui/canvas/connector_face.h"

#include <QFontMetrics>

#include "model/catalogue/block_type.h"
#include "model/node.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/paint_level.h"

namespace dvx::ui {
namespace {

Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }

}  // namespace

void paintConnectorFace(QPainter& p, const Wart* w, const PaintOptions& o, bool ordinaryOutput) {
    const CanvasMetrics& m = o.metrics;
    const DrawResources& r = o.resources;
    const int W = m.connectorWidth(), H = m.connectorHeight();
    const bool rotated = connectorRotated(w);
    const bool vector = w->flags & kWartVector;
    const QPen& wirePen = vector ? r.vectorWirePen : r.wirePen;
    // The early return also skips the selection mark, so a selected ordinary output looks the same
    // as an unselected one in this mode.
    if (o.presentation && ordinaryOutput) {
        p.setPen(wirePen);
        p.drawLine(0, H / 2, W, H / 2);
        return;
    }
    // Inset of the triangle: W = 20 gives 5, W = 8 gives the floor of 3. The lead line drawn
    // further down bridges the gap this leaves on the wire side.
    int a = o.presentation ? std::max(3, W / 4) : 0;
    QBrush fill;
    // The tests run from strongest to weakest, so a port colour wins even on a vector connector.
    // Ports 1 to 4 take brushes 0 to 3, port 5 wraps round to 0, and a port of 0 or less takes 0
    // too.
    if (w->flags & kWartPortColour) fill = r.portBrushes[(w->port > 0 ? w->port - 1 : 0) % 4];
    else if (o.presentation) fill = QBrush(r.wires);
    else if (vector) fill = r.vectorConnectorBrush;
    else if ((w->flags & kWartPassThrough) || (w->flags & kWartIsControl)) fill = r.controlConnectorBrush;
    else fill = r.connectorBrush;
    p.setBrush(fill);
    p.setPen(o.presentation ? r.wirePen : r.blackPen);
    QPolygon tri;
    if (w->flags & kWartIsControl) {
        p.drawEllipse(QRect(0, 0, W - 1, H - 1));
    } else {
        if (rotated) tri << QPoint(W - 1 - a, a) << QPoint(1, H / 2) << QPoint(W - 1 - a, H - a);
        else tri << QPoint(a, a) << QPoint(a, H - a) << QPoint(W - 1, H / 2);
        if (o.presentation) {
            p.setPen(wirePen);
            if (rotated) p.drawLine(W + 1, H / 2, W - 1 - a, H / 2);
            else p.drawLine(0, H / 2, a, H / 2);
            p.setPen(r.wirePen);
        }
        p.drawPolygon(tri);
    }
    if (w->label && !o.presentation) {
        QString s(QChar(w->label));
        QFontMetrics fm = p.fontMetrics();
        int inset = std::max(1, m.charWidth / 8);
        int x = rotated ? W - fm.horizontalAdvance(s) - m.charWidth / 8 : inset;
        int y = (H - fm.height()) / 2 + ((w->label == 'f' || w->label == 't') ? 1 : 0);
        p.setPen(QPen(Qt::black));
        p.drawText(x, y + fm.ascent(), s);
    }
    // Xor with white inverts what is already painted, so a red face turns cyan. An empty polygon
    // means the ellipse of a control connector was drawn above.
    if ((w->flags & kWartSelected) && o.selectionMarks) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        if (tri.isEmpty()) p.drawEllipse(QRect(0, 0, W - 1, H - 1));
        else p.drawPolygon(tri);
        p.restore();
    }
}

void paintBlockConnectors(QPainter& p, const Node* b, const PaintOptions& o, const LevelFrame& frame) {
    const CanvasMetrics& m = o.metrics;
    bool levelItself = b == frame.level;
    auto one = [&](const Wart* w) {
        QRect box = connectorBox(w, m, frame);
        // The box is widened before the test because presentation labels lie beside and above it;
        // testing the bare box would lose labels at the clip's edge. An empty clip draws
        // everything.
        if (!o.clip.isEmpty() && !box.adjusted(-2 * m.charWidth, -m.charHeight, 2 * m.charWidth, 0).intersects(o.clip))
            return;
        bool ordinaryOutput = !levelItself && !(w->flags & kWartIsInput) && b->kind != kKindCompound;
        p.save();
        p.translate(box.topLeft());
        paintConnectorFace(p, w, o, ordinaryOutput);
        p.restore();
        if (o.presentation && w->label) {
            p.setPen(QPen(o.resources.text));
            int x = connectorRotated(w) ? box.left() + 2 * m.charWidth : box.left() - m.charWidth;
            int y = box.top() - m.charHeight / 3;
            p.drawText(x, y + p.fontMetrics().ascent(), QString(QChar(w->label)));
        }
    };
    p.save();
    p.setFont(diagramQFont(m.dpiY));
    if (b->control) one(b->control);
    for (int j = 0; j < b->inputs.curSize; ++j) one(wartAt(b->inputs, j));
    for (int j = 0; j < b->outputs.curSize; ++j) one(wartAt(b->outputs, j));
    p.restore();
}

}  // namespace dvx::ui
