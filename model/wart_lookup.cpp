/*
 * Finds connectors by block and port, and follows source or target links through pass-through
 * connectors to the real end of a wire. Ports count from 1 while the lists start at 0, so port
 * lookups subtract one after the range check. The walks keep no state and change nothing in the
 * model.
 */
#include "model/wart_lookup.h"

#include "model/signal_record.h"
#include "model/util/messages.h"

namespace dvx {

Wart* getWart(const Node* block, int port, int connectType) {
    if (!block) return nullptr;
    if (port < 1) {
        DVX_ASSERT_TEXT(port == 0 && connectType == CON_INPUT, "port == 0 && connectType == CON_INPUT");
        return port == 0 && connectType == CON_INPUT ? block->control : nullptr;
    }
    const List& side = connectType == CON_INPUT ? block->inputs : block->outputs;
    return port <= side.curSize ? static_cast<Wart*>(side.items[port - 1]) : nullptr;
}

Wart* wartSource(const Wart* w) { return w ? w->source : nullptr; }

Wart* wartTarget(const Wart* w, int k) {
    if (!w || k < 1 || k > w->targets.curSize) return nullptr;
    return static_cast<Wart*>(w->targets.items[k - 1]);
}

Wart* wartConnect(Wart* w) {
    while (w && (w->flags & kWartPassThrough)) w = w->source;
    return w;
}

Wart* outWart(Wart* w) {
    // With no target left to follow, the pass-through connector itself is the result.
    while (w && (w->flags & kWartPassThrough) && w->targets.curSize > 0)
        w = static_cast<Wart*>(w->targets.items[0]);
    return w;
}

Node* outputNode(const Node* block, int port, int k) {
    const Wart* out = getWart(block, port, CON_OUTPUT);
    if (!out || k < 0 || k >= out->targets.curSize) return nullptr;
    Wart* reached = outWart(static_cast<Wart*>(out->targets.items[k]));
    return reached ? reached->owner : nullptr;
}

SigElem* outSigAddrFromWart(const Wart* w) {
    if (!w || !w->owner) return nullptr;
    if (SignalRecord* record = signalRecord(w->owner)) {
        // The inline signal is no fallback here: with elemCount 2, port 3 gives null.
        if (w->port < 1 || w->port > record->elemCount) return nullptr;
        return &record->elems[w->port - 1];
    }
    return &w->owner->out;
}

}  // namespace dvx
