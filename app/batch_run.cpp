#include "app/batch_run.h"

#include "app/command_numbers.h"
#include "app/message_loop.h"
#include "app/shell_state.h"
#include "engine/run_state.h"

namespace dvx {

namespace {

struct BatchRunState {
    bool exitPosted = false;
};

BatchRunState& state() {
    static BatchRunState s;
    return s;
}

}  // namespace

void recordExitFailure(int code) {
    int& exitCode = shellState().exitCode;
    if (exitCode == kExitSuccess) exitCode = code;
}

void postExitOnce() {
    if (state().exitPosted) return;
    state().exitPosted = true;
    postCommand(kCmdExit);
}

void notifyRunEnded(bool aborted) {
    if (aborted) recordExitFailure(kExitRunFailed);
    // The runs of an optimization are its evaluations: the batch run ends
    // after the optimization, not after its first run.
    if ((shellState().startupFlags & kExitAfterRun) && !runState().optimizationRunning) postExitOnce();
}

void resetBatchRunForTests() { state() = BatchRunState{}; }

}  // namespace dvx
