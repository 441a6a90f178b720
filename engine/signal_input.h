// Reading a block's inputs through its resolved input signal list
// (inSignals, rebuilt by each ordering): the engine's own readers for
// derivatives, bounds, reset and control inputs.
#pragma once

#include <cstdint>

#include "model/node.h"

namespace dvx {

// The element feeding input `port` (1-based), or null when unconnected.
inline const SigElem* inputElement(const Node* block, int port) {
    if (port < 1 || port > block->inSignals.curSize) return nullptr;
    return static_cast<const SigElem*>(block->inSignals.items[port - 1]);
}

// Input `port` as a double: unconnected = 0, an integer is converted.
inline double inputValue(const Node* block, int port) {
    const SigElem* e = inputElement(block, port);
    return e ? sigValue(e) : 0.0;
}

// A signal as a 16-bit integer: the integer itself, or the double truncated
// to an integer and cut to its low 16 bits.
inline std::int16_t signalLogic(const SigElem* e) {
    if (e->type == kSigInteger) return e->v.i;
    const double d = e->v.d;
    if (!(d > -9.2e18 && d < 9.2e18)) return 0;
    return static_cast<std::int16_t>(static_cast<std::int64_t>(d) & 0xFFFF);
}

inline std::int16_t inputLogic(const Node* block, int port) {
    const SigElem* e = inputElement(block, port);
    return e ? signalLogic(e) : std::int16_t{0};
}

}  // namespace dvx
