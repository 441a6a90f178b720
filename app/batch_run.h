// The end of a run as the shell sees it, and the process exit code.
//
// The run control calls notifyRunEnded at the end of every run (completed,
// stopped or aborted, including a Go that could not start). With -re that
// posts Exit, so a batch run always ends. The exit code of the program is
// kExitSuccess unless a diagram named on the command line could not be
// opened (kExitOpenFailed) or a run was aborted or could not be started
// (kExitRunFailed); the first failure decides.
#pragma once

namespace dvx {

constexpr int kExitSuccess = 0;
constexpr int kExitOpenFailed = 1;
constexpr int kExitRunFailed = 2;

void notifyRunEnded(bool aborted);

// Records a failure in the exit code unless an earlier one is there.
void recordExitFailure(int code);

// Posts Exit once (later calls do nothing): used when -re has to end early.
void postExitOnce();

void resetBatchRunForTests();

}  // namespace dvx
