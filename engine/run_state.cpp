/*
 * Holds the one run state in a function-local static, built on first use.
 */
#include "engine/run_state.h"

namespace dvx {

RunState& runState() {
    static RunState state;
    return state;
}

void resetRunStateForTests() { runState() = RunState{}; }

void noteBlockError() { runState().blockErrorReported = true; }

}  // namespace dvx
