// Saving and restoring the memory of the blocks that change state while the
// diagram is evaluated (crossing detectors, unit delays, sample-and-holds
// and time delays), so an adaptive integration step can try a step size,
// throw the attempt away and try again from the same block state.
//
// Each kind saves into a copy inside its own record: a crossing detector
// its samples, a unit delay its stored sample, latch time and pending bit, a
// sample-and-hold its output, a time delay its whole delay line (delay,
// shift time, interval, head, length and samples).
#pragma once

namespace dvx {

// Over the ordering's crossDetectors, unitDelays, sampleHolds and
// timeDelays lists.
void saveBlockMemories();
void restoreBlockMemories();

}  // namespace dvx
