/*
 * Computes where blocks, connectors and wires lie on the canvas, and answers which of them a point
 * or a selection band reaches. Positions build on one another: a block's rectangle gives the
 * connector's offset and box, the box gives the tip, and two tips give the wire's route.
 * Connectors of the level itself are placed against the client area of the LevelFrame instead of a
 * block. The functions hold no state, so the same metrics and frame must be passed wherever
 * results are to agree.
 */
#include "ui/canvas/canvas_geometry.h"

#include <cstdlib>

#include "model/blocks.h"
#include "model/extensions.h"
#include "model/node.h"

namespace dvx::ui {
namespace {

Wart* wartAt(const List& l, int i) { return static_cast<Wart*>(l.items[i]); }

}  // namespace

// The right and bottom of the stored record lie one past those QRect reports: left 10 and right 50
// make a width of 40, while QRect::right() says 49. Going through the size avoids the difference.
QRect blockRect(const Node* block) {
    const BlockRect& r = block->rect;
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

void setBlockRect(Node* block, const QRect& r) {
    block->rect.left = static_cast<std::int32_t>(r.left());
    block->rect.top = static_cast<std::int32_t>(r.top());
    // Uses left plus width, not r.right(), so that a rectangle read by blockRect and written back
    // does not shrink by a pixel.
    block->rect.right = static_cast<std::int32_t>(r.left() + r.width());
    block->rect.bottom = static_cast<std::int32_t>(r.top() + r.height());
}

bool actsAsInput(const Wart* w) { return isInputWart(w); }

bool isLevelConnector(const Wart* w, const LevelFrame& frame) {
    return frame.level && w->owner == frame.level;
}

bool connectorRotated(const Wart* w) {
    if (!w->owner) return false;
    // An opened compound's connectors carry their own (flipped) state.
    if (w->owner->flags & kNodeExploded) return (w->flags & kWartFlipped) != 0;
    return (w->owner->flags & kNodeRotated) != 0;
}

QPoint connectorOffset(const Wart* w, const QSize& size, const CanvasMetrics& m, bool snap) {
    const Node* b = w->owner;
    bool recordInput = (w->flags & kWartIsInput) != 0;
    bool hasControl = b->control != nullptr;
    int slotCount = recordInput ? b->inputs.curSize + (hasControl ? 1 : 0) : b->outputs.curSize;
    // A block may have no connectors on this side; one slot at least keeps the division valid.
    if (slotCount < 1) slotCount = 1;
    int pitch = size.height() / slotCount;
    int index = w->port;  // 0 for the control connector
    // Ports count from 1, but a control connector takes slot 0 and shifts the inputs down. Without
    // one, height 60, three inputs and line height 16 give pitch 20, and port 2 gets 10 + 20 - 8 =
    // 22, which snapping lowers to 16.
    int y = hasControl && recordInput ? pitch / 2 + pitch * index - m.charHeight / 2
                                      : pitch / 2 + pitch * (index - 1) - m.charHeight / 2;
    int half = m.charHeight / 2;
    if (snap && half > 0) y -= y % half;
    bool rotated = connectorRotated(w);
    int x = (recordInput != rotated) ? 0 : size.width() - m.connectorWidth();
    return QPoint(x, y);
}

QRect connectorBox(const Wart* w, const CanvasMetrics& m, const LevelFrame& frame) {
    QPoint origin;
    QSize size;
    if (isLevelConnector(w, frame)) {
        size = frame.client;
    } else {
        QRect r = blockRect(w->owner);
        origin = r.topLeft();
        size = r.size();
    }
    return QRect(origin + connectorOffset(w, size, m, frame.snap),
                 QSize(m.connectorWidth(), m.connectorHeight()));
}

QPoint connectorTip(const Wart* w, const CanvasMetrics& m, const LevelFrame& frame) {
    QRect box = connectorBox(w, m, frame);
    // The box is placed by the stored input flag, but the tip follows the role the connector plays
    // in this level. The tip lies one pixel outside the box on the side where the wire attaches.
    bool opensLeft = actsAsInput(w) != connectorRotated(w);
    int y = box.top() + m.charHeight / 2;
    return opensLeft ? QPoint(box.left() - 1, y) : QPoint(box.left() + m.connectorWidth() + 1, y);
}

std::vector<QPoint> flexWireRoute(QPoint s, QPoint d, bool fo, bool fi, int k, int n, int dpiStep,
                                  bool straight) {
    if (straight) return {s, d};
    int turns = (fo ? 1 : 0) + (fi ? 1 : 0);
    // Reverses the port order for wires running down, so that the top port turns farthest out and
    // wires from one block nest instead of crossing: of three, port 1 counts as 3.
    if (s.y() < d.y()) k = n - k + 1;
    bool forwardRun = (turns == 0 && s.x() < d.x()) || (turns == 2 && d.x() < s.x());
    if (forwardRun) k -= n / 2;
    int a = 3 * dpiStep * k;
    if (fo) a = -a;
    std::vector<QPoint> pts;
    pts.push_back(QPoint(fo ? s.x() + 1 : s.x() - 1, s.y()));
    int dx = d.x() - s.x();
    int e = 0;
    // With one end rotated both ends face the same side, so a single vertical run suffices, placed
    // beyond whichever end lies farther out.
    if (turns == 1) {
        if ((fo && dx > 0) || (!fo && dx < 0)) {
            if (a != 0) pts.push_back(QPoint(s.x() + a, s.y()));
            pts.push_back(QPoint(s.x() + a, d.y()));
            e = 0;
        } else {
            pts.push_back(QPoint(d.x() + a, s.y()));
            e = a;
        }
    } else if ((turns == 0 && dx < 0) || (turns == 2 && dx > 0)) {
        // The target lies behind the source: the wire steps out, crosses back at half height and
        // comes in from beyond the target. At equal heights it is one straight line.
        e = -a;
        if (s.y() == d.y()) {
            e = 0;
        } else {
            int mid = s.y() + (d.y() - s.y()) / 2;
            pts.push_back(QPoint(s.x() + a, s.y()));
            pts.push_back(QPoint(s.x() + a, mid));
            pts.push_back(QPoint(d.x() - a, mid));
        }
    } else {
        int h = dx / 2;
        // Limits the spread so the vertical run stays between the ends. From x 100 to 120 with a =
        // 15, h is 10 and a becomes 10, putting the run at 120.
        if (std::abs(h) < std::abs(a)) a = a < 0 ? -std::abs(h) : std::abs(h);
        int j = s.x() + h + a;
        pts.push_back(QPoint(j, s.y()));
        pts.push_back(QPoint(j, d.y()));
        e = 0;
    }
    pts.push_back(QPoint(d.x() + e, d.y()));
    // The last point runs past the tip into the connector, so no gap shows between them.
    pts.push_back(QPoint(fi ? d.x() - 2 : d.x() + 2, d.y()));
    return pts;
}

bool shownInLevel(const Node* block, const LevelFrame& frame) {
    if (!block) return false;
    if (block == frame.level) return true;
    return block->parent == frame.level && (block->flags & kNodeMember);
}

std::vector<QPoint> plainWireRoute(const Wart* input, const CanvasMetrics& m, const LevelFrame& frame,
                                   bool straight) {
    const Wart* out = input ? input->source : nullptr;
    if (!out) return {};
    if (!shownInLevel(out->owner, frame) || !shownInLevel(input->owner, frame)) return {};
    // A block feeding itself gets no route here. The level is exempt, because a wire from its
    // input straight to its output has the same owner at both ends.
    if (out->owner == input->owner && out->owner != frame.level) return {};
    bool levelOut = isLevelConnector(out, frame);
    // Seen from inside, the inputs of the level are the sources, so they set the number of wires
    // to spread.
    int count = levelOut ? out->owner->inputs.curSize : out->owner->outputs.curSize;
    return flexWireRoute(connectorTip(out, m, frame), connectorTip(input, m, frame),
                         connectorRotated(out), connectorRotated(input), out->port, count,
                         m.dpiStep(), straight);
}

QPoint snapPoint(QPoint p, const CanvasMetrics& m) {
    int sx = m.snapX() > 0 ? m.snapX() : 1;
    int sy = m.snapY() > 0 ? m.snapY() : 1;
    // The remainder rounds towards zero: with a step of 8, 23 becomes 16 and -5 becomes 0.
    return QPoint(p.x() - p.x() % sx, p.y() - p.y() % sy);
}

QRect bandFrom(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

bool bandMeets(const QRect& band, const QRect& block) {
    // Block rectangles run from left to left + width (right edge included),
    // the band's corners are both included.
    int bl = block.left(), bt = block.top();
    int br = block.left() + block.width(), bb = block.top() + block.height();
    return band.right() >= bl && br >= band.left() && bb >= band.top() && band.bottom() >= bt;
}

int autoConnectRadius(double inches, const CanvasMetrics& m) {
    // The settings file may hold any number: a radius that is not positive
    // reaches nothing, and one beyond any screen is held where its square
    // still fits the distance arithmetic.
    constexpr int kLargest = 1 << 30;
    const double pixels = inches * m.dpiX;
    // Written as a negation so that NaN also gives 0. The upper limit is tested before the cast,
    // since converting a double too large for int is undefined.
    if (!(pixels > 0)) return 0;
    if (pixels >= kLargest) return kLargest;
    return static_cast<int>(pixels);
}

Wart* nearestConnector(QPoint p, bool wantInputs, bool bothDirections, const Node* skipOwner,
                       bool freeOnly, int radius, const CanvasMetrics& m, const LevelFrame& frame,
                       const Wart* never) {
    Wart* best = nullptr;
    long long bestD = 0;
    auto consider = [&](Wart* w) {
        if (!w || w == never) return;
        bool in = actsAsInput(w);
        // Only inputs can be occupied, as each has a single source; an output may feed several
        // wires and stays eligible.
        if (freeOnly && in && w->source) return;
        QPoint t = connectorTip(w, m, frame);
        long long dx = t.x() - p.x(), dy = t.y() - p.y();
        long long d = dx * dx + dy * dy;
        // The strict comparison keeps the first of equally near connectors, so in a search of both
        // directions a tie goes to the wanted kind.
        if (!best || d < bestD) {
            best = w;
            bestD = d;
        }
    };
    auto pass = [&](bool inputs) {
        const List* members = frame.level ? compoundMembers(frame.level) : nullptr;
        if (members) {
            for (int i = 0; i < members->curSize; ++i) {
                Node* b = static_cast<Node*>(members->items[i]);
                if (!b || b == skipOwner) continue;
                if (inputs) {
                    if (b->control) consider(b->control);
                    for (int j = 0; j < b->inputs.curSize; ++j) consider(wartAt(b->inputs, j));
                } else {
                    for (int j = 0; j < b->outputs.curSize; ++j) consider(wartAt(b->outputs, j));
                }
            }
        }
        if (frame.level && frame.level != skipOwner && compoundExt(frame.level) &&
            (frame.level->flags & kNodeExploded)) {
            // Roles swap: the compound's outputs act as inputs inside.
            const List& l = inputs ? frame.level->outputs : frame.level->inputs;
            for (int j = 0; j < l.curSize; ++j) consider(wartAt(l, j));
        }
    };
    pass(wantInputs);
    if (bothDirections) pass(!wantInputs);
    // A negative radius means no limit, and the limit itself is included: at radius 20 an offset
    // of (12, 16) gives 400, which is accepted.
    if (best && radius >= 0 && bestD > static_cast<long long>(radius) * radius) return nullptr;
    return best;
}

}  // namespace dvx::ui
