#include "app/batch_run.h"

#include "app/message_loop.h"
#include "engine/run_state.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"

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
    // A method failure (a step size underflow) ends the run early: that is
    // a failed run too, not a completed one.
    if (aborted || runState().methodFailed) recordExitFailure(kExitRunFailed);
    else if (runState().blockErrorReported) recordExitFailure(kExitBlockError);
    if (shellState().startupFlags & kExitAfterRun) postExitOnce();
}

void resetBatchRunForTests() { state() = BatchRunState{}; }

}  // namespace dvx
