/*
 * Catches a RecoveryUnwind thrown inside an operation, runs the shared cleanup hooks and turns it
 * into a return code.
 */
#include "model/util/recovery.h"

#include "model/util/host.h"

namespace dvx {

namespace {
struct RecoveryState {
    RecoveryHooks hooks;
    int depth = 0;
};
RecoveryState& state() {
    static RecoveryState s;
    return s;
}
}  // namespace

RecoveryHooks& recoveryHooks() { return state().hooks; }

bool recoveryPointActive() { return state().depth > 0; }

void unwindToRecoveryPoint(int code) { throw RecoveryUnwind{code}; }

int runAtRecoveryPoint(const std::function<void()>& operation) {
    RecoveryState& s = state();
    ++s.depth;
    try {
        operation();
    } catch (const RecoveryUnwind& unwind) {
        // Lowered before the hooks run, so an unwind out of a hook still leaves the count right
        // for an outer call.
        --s.depth;
        if (s.hooks.abortActiveRun) s.hooks.abortActiveRun();
        if (s.hooks.closeOpenFiles) s.hooks.closeOpenFiles();
        if (s.hooks.restoreCursor) s.hooks.restoreCursor();
        else host().setWaitCursor(false);
        // 0 becomes 1, because 0 means a normal finish.
        return unwind.code == 0 ? 1 : unwind.code;
    }
    --s.depth;
    return 0;
}

}  // namespace dvx
