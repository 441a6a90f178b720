// Watching a run for values that stopped being finite numbers.
//
// A diverging diagram (a gain of 1e300, an unstable loop) drives its
// states to infinity and then to not-a-number; the plot and the export
// would record them as if nothing had happened. The run loop watches two
// places, both cheap enough for every step:
//   - the states, once per step after integration (a diverging state is
//     where most runs first go wrong);
//   - the values the output blocks record, at display times (plots,
//     exports and displays see nothing else).
// The test looks at each value's exponent bits (all set: infinite or not a
// number) and ORs the answers: integer work without a branch per value and
// without a chain of floating-point additions.
//
// The first value found is reported once per Go, as a block error of the
// block where it arose (the first block in execution order whose output is
// not finite), with the time: the run goes on, counts as one with a block
// error (a batch run exits with kExitBlockError) and its end message says
// so (nonFiniteNote).
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/execution_lists.h"
#include "engine/run_state.h"

namespace dvx {

// True when the exponent bits of `v` are all set (infinite or not a number).
inline bool notFinite(double v) {
    constexpr std::uint64_t kExponent = 0x7ff0000000000000ull;
    return (std::bit_cast<std::uint64_t>(v) & kExponent) == kExponent;
}
// The same test as bits to OR together over many values: the top bit is set
// exactly when `v` is not finite (all exponent bits set, plus one, carries
// into the sign bit; any other exponent stays below it). No flag and no
// byte register on the way, so a loop ORing it keeps no chain but the OR.
inline std::uint64_t notFiniteBit(double v) {
    constexpr std::uint64_t kExponent = 0x7ff0000000000000ull;
    return (std::bit_cast<std::uint64_t>(v) & kExponent) + (1ull << 52);
}
inline bool anyNotFinite(std::uint64_t orOfBits) { return (orOfBits >> 63) != 0; }
inline bool notFinite(const SigElem* e) { return e->type != kSigInteger && notFinite(e->v.d); }

// True while every state of `l.stateBlocks` is finite.
inline bool statesFinite(const ExecutionLists& l) {
    bool bad = false;
    const CompiledTable<CompiledState>& table = l.compiledStates;
    if (table.describes(l.stateBlocks)) {
        for (const CompiledState& s : table.entries) bad |= notFinite(s.block->out.v.d);
    } else {
        for (int i = 0; i < l.stateBlocks.curSize; ++i)
            bad |= notFinite(static_cast<const Node*>(l.stateBlocks.items[i])->out.v.d);
    }
    return !bad;
}

// The values the output blocks record: the addresses of their double
// inputs, gathered from the compiled output table (integer inputs are
// always finite), so that the test at display times is one flat loop.
// `compiled` false: the output list is not compiled, and the test walks
// the list itself.
struct RecordedValueWatch {
    std::vector<const double*> values;
    bool compiled = false;
};
RecordedValueWatch& recordedValueWatch();

// Gathers the watch again (the run loop calls it whenever the lists may
// have changed: at the first step and after a handled message).
void watchRecordedValues(const ExecutionLists& l, RecordedValueWatch& watch, bool outputsCompiled);

// The test on a list that was not compiled (out of line).
bool recordedValuesOfListFinite(const ExecutionLists& l);

// True while every input of the output blocks is finite.
inline bool recordedValuesFinite(const ExecutionLists& l, const RecordedValueWatch& watch) {
    if (!watch.compiled) return recordedValuesOfListFinite(l);
    bool bad = false;
    for (const double* v : watch.values) bad |= notFinite(*v);
    return !bad;
}

// Reports the first value that is not finite, at `time` (once per Go: see
// RunState::nonFinite). `fromStates`: found by statesFinite.
void reportNonFinite(const ExecutionLists& l, double time, bool fromStates);

// The end message's line for a run with a block error ("" without one).
std::string blockErrorNote();

}  // namespace dvx
