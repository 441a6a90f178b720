// Reading a block's inputs through its resolved input signal list
// (inSignals, rebuilt by each ordering): the engine's own readers for
// derivatives, bounds, reset and control inputs.
#pragma once

#include <cstdint>

#include "engine/read_input.h"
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

// A signal as a logic integer: the blocks' logicValue rule, so the engine's
// reset and control inputs read a value exactly as a logic block would (an
// integer gives its 16-bit value; a double is truncated to a 32-bit integer
// and cut to its low 16 bits; 4294967297.0 is outside 32 bits and gives 0).
inline std::int16_t signalLogic(const SigElem* e) { return logicValueOf(e); }

inline std::int16_t inputLogic(const Node* block, int port) { return logicValueOf(inputElement(block, port)); }

}  // namespace dvx
