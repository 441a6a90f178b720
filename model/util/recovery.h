// The recovery point.
//
// Failures that cannot be handled where they occur (memory exhausted, a
// missing block function, Abort chosen in a debug message, a read aborted)
// abandon the current operation: an active run is aborted, an open diagram
// file is closed, the arrow cursor is restored and control returns to the
// message loop. The unwinding uses the one internal exception type below; it
// is caught only by `runAtRecoveryPoint` (the message loop and the batch road
// use it), never elsewhere.
#pragma once

#include <functional>

namespace dvx {

// Unwind code 3 closes the main window after recovering.
constexpr int kUnwindCloseMainWindow = 3;

struct RecoveryUnwind {
    int code;
};

// Abandons the current operation. Never returns.
[[noreturn]] void unwindToRecoveryPoint(int code = 1);

// Actions taken at the recovery point, in order: abort an active run, close
// open diagram files, restore the cursor. Modules that own such state set
// their hook at initialisation; an unset hook is skipped.
struct RecoveryHooks {
    std::function<void()> abortActiveRun;
    std::function<void()> closeOpenFiles;
    std::function<void()> restoreCursor;
};
RecoveryHooks& recoveryHooks();

// Runs `operation`; when it unwinds, performs the recovery actions and
// returns the unwind code. Returns 0 when the operation finished normally.
int runAtRecoveryPoint(const std::function<void()>& operation);

// True while some caller is inside runAtRecoveryPoint. Without one, an
// unwind cannot be caught, so code that could unwind outside the loop (tests
// calling the core directly) must establish one.
bool recoveryPointActive();

}  // namespace dvx
