// The three rules every block evaluation follows: reading an input, turning a
// value into a logic integer, and reporting a block error during a run.
//
// Inputs are read through the block's resolved input signal list
// (`inSignals`, rebuilt by each ordering), so the step loop follows no
// connection: input i is the element at index i - 1, null when unconnected.
// Ports are 1-based everywhere here.
#pragma once

#include <cstdint>

#include "model/node.h"

namespace dvx {

// The element feeding input `port`, or null when the input is unconnected
// (or the block has fewer resolved inputs).
inline const SigElem* inputSignal(const Node* block, int port) {
    const List& resolved = block->inSignals;
    if (port < 1 || port > resolved.curSize) return nullptr;
    return static_cast<const SigElem*>(resolved.items[port - 1]);
}

inline bool inputConnected(const Node* block, int port) {
    return inputSignal(block, port) != nullptr;
}

// readInput: 0.0 when unconnected; an integer source converted to double;
// otherwise the source's double.
inline double readInput(const Node* block, int port) {
    const SigElem* e = inputSignal(block, port);
    return e ? sigValue(e) : 0.0;
}

// A double truncated toward zero to a 32-bit signed integer the way the
// processor's conversion does it: a value outside the range (or NaN) gives
// the "integer indefinite" -2147483648.
inline std::int32_t truncToInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(d);
}

// The logic value of a signal: an integer source gives its 16-bit value; a
// double is truncated to 32 bits and its low 16 bits are the value (65536.0
// gives 0, -1.5 gives -1); null (unconnected) gives 0.
inline std::int16_t logicValueOf(const SigElem* e) {
    if (!e) return 0;
    if (e->type == kSigInteger) return e->v.i;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(truncToInt32(e->v.d)) & 0xFFFFu));
}

// logicValue of input `port`.
inline std::int16_t logicValue(const Node* block, int port) {
    return logicValueOf(inputSignal(block, port));
}

// Output writers for blocks with an inline output element.
inline void setOutput(Node* block, double value) { block->out.v.d = value; }
inline void setLogicOutput(Node* block, std::int16_t value) { block->out.v.i = value; }

// True while the block carries the error mark (the `highlighted` flag).
inline bool hasErrorMark(const Node* block) { return (block->flags & kNodeHighlighted) != 0; }

// The block error report. Nothing happens when the block already carries the
// error mark. Otherwise the block and every compound containing it get the
// mark and are redrawn, the run notes that a block reported an error, and
// `message` is shown in the Abort/Retry/Ignore box; Abort aborts the run
// (through the recovery point), Retry and Ignore return. Callers leave the
// block's output at its previous value.
void reportBlockError(Node* block, const char* message);

}  // namespace dvx
