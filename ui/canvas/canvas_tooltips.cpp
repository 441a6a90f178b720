/*
 * Builds the tooltip text for a canvas point from the model and the shown level. canvasToolTip
 * finds what lies under the point and hands it to the block, connector or wire function. Connector
 * and wire texts share one path: the name is put together first, then withValue adds the last
 * signal value if a run has left one. The value is looked up at the output that drives the
 * connector, so both ends of a wire report the same signal. Nothing here changes the model.
 */
#include "ui/canvas/canvas_tooltips.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/wart_lookup.h"
#include "ui/canvas/canvas_internal.h"
#include "ui/canvas/level_view.h"

namespace dvx::ui {

namespace {

constexpr int kWireReach = 3;       // pixels either side of a wire
constexpr int kLongestName = 60;    // characters of a block's text shown

QString typeOf(const Node* b) {
    return QString::fromUtf8(b && b->blockType && b->blockType->name ? b->blockType->name : "block");
}

QString connectorName(const Wart* w) {
    const bool input = w->flags & kWartIsInput;
    QString text;
    // Input port 0 is the control input; other ports show their number, as in "Input 2 (x) of ..."
    // for port 2 with label x. A blank label is left out.
    if (input && w->port == 0) text = "Control input";
    else text = QString(input ? "Input %1" : "Output %1").arg(w->port);
    if (w->label > ' ') text += QString(" (%1)").arg(QChar(w->label));
    return text + " of " + typeOf(w->owner);
}

QString valueText(const SigElem* e) {
    if (!e) return {};
    if (e->type == kSigInteger) return QString::number(e->v.i);
    // Six significant digits as a rule, so a third reads 0.333333; fourteen with the high
    // precision display.
    return QString::number(sigValue(e), 'g', highPrecisionDisplay() ? 14 : 6);
}

// The output whose signal a connector carries: an output itself, an input
// its source; through compound boundaries to the real output.
const SigElem* signalOf(const Wart* w) {
    Wart* out = (w->flags & kWartIsInput) ? w->source : const_cast<Wart*>(w);
    if (!out) return nullptr;
    // A null result keeps the output found so far. If the search ends on an input, no output
    // drives it and there is no value to show.
    if (Wart* real = wartConnect(out)) out = real;
    if (out->flags & kWartIsInput) return nullptr;
    return outSigAddrFromWart(out);
}

QString withValue(QString text, const Wart* w) {
    if (!signalsHoldRunValues()) return text;
    // Tested before the source, so a vector connector shows its name alone, connected or not.
    if (w->flags & kWartVector) return text;   // a vector wire has no one value
    if ((w->flags & kWartIsInput) && !w->source) return text + "\nNot connected (0)";
    if (const SigElem* e = signalOf(w)) text += "\nValue: " + valueText(e);
    return text;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    // t is the place along the segment nearest to p, 0 at a and 1 at b; a segment of no length
    // uses a. For a (0, 0), b (10, 0) and p (14, 3), t = 1.4 is clamped to 1 and the distance is
    // 5; without the clamp it would be 3, and the wire would seem to run on past its end.
    double t = length2 > 0 ? ((p - a).x() * d.x() + (p - a).y() * d.y()) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}

bool nearWire(const LevelView& view, const Wart* input, QPoint p) {
    const std::vector<QPoint> route = view.wirePoints(input);
    for (std::size_t i = 1; i < route.size(); ++i)
        if (distanceToSegment(p, route[i - 1], route[i]) <= kWireReach) return true;
    return false;
}

}  // namespace

// A running simulation counts even while its time still equals the start time.
bool signalsHoldRunValues() { return runState().active || runState().simTime != simSettings().startTime; }

QString blockToolTip(const Node* b) {
    if (!b) return {};
    QStringList lines{"Type: " + typeOf(b)};
    if (b->name && *b->name) {
        // simplified() turns line breaks into spaces, so a long comment stays on one tooltip line.
        QString name = QString::fromUtf8(b->name).simplified();
        // The dots count toward the limit: 75 characters become 57 plus three dots.
        if (name.size() > kLongestName) name = name.left(kLongestName - 3) + "...";
        lines << "Name: " + name;
    }
    const int count = b->blockType && b->params ? b->blockType->paramCount : 0;
    for (int i = 0; i < count; ++i) {
        QString label = QString::fromUtf8(paramLabel(*b->blockType, i));
        if (label.isEmpty()) label = QString("Parameter %1").arg(i + 1);
        lines << label + ": " + QString::fromStdString(parameterText(b, i));
    }
    return lines.join('\n');
}

QString connectorToolTip(const Wart* w) { return w ? withValue(connectorName(w), w) : QString(); }

QString wireToolTip(const Wart* input) {
    if (!input || !input->source) return {};
    auto lowerFirst = [](QString t) { return t.isEmpty() ? t : t.left(1).toLower() + t.mid(1); };
    // The input is passed for the value, and its source was checked above, so "Not connected"
    // cannot appear here.
    return withValue("Wire from " + lowerFirst(connectorName(input->source)) + " to " +
                         lowerFirst(connectorName(input)),
                     input);
}

QString canvasToolTip(const LevelView& view, QPoint p) {
    if (view.gesture() != Gesture::Idle || view.tool() != Tool::Pointer) return {};
    if (const Wart* w = view.connectorAt(p)) return connectorToolTip(w);
    if (const Node* b = view.blockAt(p)) return blockToolTip(b);
    const List* members = currentMemberList();
    for (int i = 0; members && i < members->curSize; ++i) {
        const Node* b = memberAt(members, i);
        // Wires are found from their input ends, so outputs need no pass. Testing the source first
        // spares working out a route for an unconnected input. Where wires overlap, the first in
        // member order wins.
        if (b->control && b->control->source && nearWire(view, b->control, p)) return wireToolTip(b->control);
        for (int j = 0; j < b->inputs.curSize; ++j) {
            const Wart* in = wartAt(b->inputs, j);
            if (in->source && nearWire(view, in, p)) return wireToolTip(in);
        }
    }
    return {};
}

}  // namespace dvx::ui
