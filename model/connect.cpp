// Making and breaking wires.
#include "model/connect.h"

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/model_lists.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "model/util/list.h"
#include "model/util/messages.h"
#include "model/wart_lookup.h"

namespace dvx {
namespace {

// Each wire is held twice, as the source of its input end and as an entry in the targets of its
// output end, and linkWire and unlinkWire keep the two in step without checking rules or touching
// marks. connectWarts makes its checks before it changes anything, then marks both ends as vector
// or scalar and links them. disconnectInput works the other way round, dropping marks that nothing
// holds once the wire is gone, and disconnectAll repeats it over the wires of one connector.
constexpr std::uint8_t kMarks = kWartVector | kWartScalar;

bool isPositionerOrVariable(const Node* block) {
    return block && (block->kind == kKindWirePositioner || isVariableKind(block->kind));
}

// Clears both mark bits before setting the new ones, so marks of 0 leave the connector open to
// either kind of wire.
void setMarks(Wart* w, std::uint8_t marks) {
    w->flags = static_cast<std::uint8_t>((w->flags & ~kMarks) | marks);
}

// Every connector of the block except a control connector gets `marks`.
void markWholeBlock(Node* block, std::uint8_t marks) {
    for (List* side : {&block->inputs, &block->outputs})
        for (int i = 0; i < side->curSize; ++i) setMarks(static_cast<Wart*>(side->items[i]), marks);
}

void markEnd(Wart* w, bool vectorWire) {
    if (isPositionerOrVariable(w->owner)) {
        markWholeBlock(w->owner, vectorWire ? kWartVector : kWartScalar);
    } else if (vectorWire) {
        w->flags |= kWartVector;
    } else {
        // A scalar wire takes the vector bit away but does not set kWartScalar, so an unmarked
        // connector on an ordinary block stays unmarked.
        w->flags &= static_cast<std::uint8_t>(~kWartVector);
    }
}

// Upstream through pass-through connectors, stopping at the last connector
// (also when a pass-through connector has no source yet).
Wart* realUpstreamEnd(Wart* w) {
    while ((w->flags & kWartPassThrough) && w->source) w = w->source;
    // With w and its source B both pass-through and B fed by an ordinary connector C, this is C;
    // if B has no source, it is B.
    return w;
}

bool inputOneUnconnected(const Node* block) {
    const Wart* in1 = block->inputs.curSize > 0 ? static_cast<Wart*>(block->inputs.items[0]) : nullptr;
    return !in1 || !in1->source;
}

bool feedsNothing(const Node* block) {
    for (int i = 0; i < block->outputs.curSize; ++i)
        if (static_cast<Wart*>(block->outputs.items[i])->targets.curSize > 0) return false;
    return true;
}

// Inputs and outputs are both numbered from 1, so the port alone is not enough. The control
// connector is excluded because it does not feed the signal record.
bool isInputOne(const Wart* w) {
    return w->port == 1 && (w->flags & kWartIsInput) && !(w->flags & kWartIsControl);
}

}  // namespace

void linkWire(Wart* from, Wart* to) {
    // The list grows first: when memory runs out there, the input is left
    // unwired rather than pointing at a source that does not list it.
    _ADDLISTMEMBER(&from->targets, to);
    to->source = from;
    if (isInputOne(to))
        if (SignalRecord* record = signalRecord(to->owner)) record->source = from;
}

void unlinkWire(Wart* to) {
    Wart* from = to->source;
    if (!from) return;
    // Variables of one group share a record, so its source is cleared only when it is the output
    // of this wire; a source set through another block's wire stays.
    if (isInputOne(to))
        if (SignalRecord* record = signalRecord(to->owner); record && record->source == from)
            record->source = nullptr;
    to->source = nullptr;
    removeFromBack(&from->targets, to);
}

int connectWarts(Wart* a, Wart* b) {
    if (!a || !b) return 0;
    // isInputWart is used instead of the raw flag because the roles swap on an exploded compound.
    const bool aIsInput = isInputWart(a);
    if (aIsInput == isInputWart(b)) {
        _WINMSG("You must attach an input to an output.");
        return 0;
    }
    Wart* in = aIsInput ? a : b;
    Wart* out = aIsInput ? b : a;
    if (in->source) {
        _WINMSG("Sorry, there is already a connection on that input");
        return 0;
    }
    // A variable's own input can be free while another variable of its group already feeds the
    // shared record, so the record is checked as well.
    if (isVariableKind(in->owner->kind)) {
        SignalRecord* record = signalRecord(in->owner);
        if (record && record->source) {
            _WINMSG("Sorry, this variable already has an input");
            return 0;
        }
    }
    const Wart* realIn = outWart(in);
    const Wart* realOut = realUpstreamEnd(out);
    const bool inVector = realIn->flags & kWartVector, outVector = realOut->flags & kWartVector;
    const bool inScalar = realIn->flags & kWartScalar, outScalar = realOut->flags & kWartScalar;
    if ((inVector && outScalar) || (outVector && inScalar)) {
        _WINMSG("Can't connect a vector to a scalar");
        return 0;
    }
    // One vector end is enough: an unmarked input on a vector output gives a vector wire. Two
    // unmarked ends count as scalar, which gives a wire positioner kWartScalar.
    const bool vectorWire = inVector || outVector;
    markEnd(in, vectorWire);
    markEnd(out, vectorWire);
    linkWire(out, in);
    setDiagramModified(true);
    return 1;
}

void disconnectInput(Wart* w) {
    if (!w || !w->source) return;
    Wart* s = w->source;
    // Must be read before unlinkWire, which takes w out of the list.
    const bool onlyTarget = s->targets.curSize == 1 && s->targets.items[0] == w;
    // A pass-through connector that still has targets keeps its vector mark, because those wires
    // still depend on it.
    if ((w->flags & kWartPassThrough) && w->targets.curSize == 0)
        w->flags &= static_cast<std::uint8_t>(~kWartVector);
    if ((s->flags & kWartPassThrough) && !s->source && onlyTarget)
        s->flags &= static_cast<std::uint8_t>(~kWartVector);
    unlinkWire(w);
    // A wire positioner or variable wired to nothing any more drops its
    // marks, so it can carry either kind of wire again. Checked on both
    // ends: the upstream block lost its last target, the downstream block
    // lost its input.
    if (onlyTarget && isPositionerOrVariable(s->owner) && inputOneUnconnected(s->owner))
        markWholeBlock(s->owner, 0);
    if (isInputOne(w) && isPositionerOrVariable(w->owner) && feedsNothing(w->owner))
        markWholeBlock(w->owner, 0);
    setDiagramModified(true);
}

void disconnectAll(Wart* w) {
    if (!w) return;
    // The loop ends because disconnectInput takes the target out of w->targets, which relies on
    // the target's source being w.
    while (w->targets.curSize > 0)
        disconnectInput(static_cast<Wart*>(w->targets.items[w->targets.curSize - 1]));
    disconnectInput(w);
}

}  // namespace dvx
