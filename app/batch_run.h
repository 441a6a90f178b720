// The end of a run as the shell sees it, and the process exit code.
//
// The run control calls notifyRunEnded at the end of every run (completed,
// stopped or aborted, including a Go that could not start). With -re that
// posts Exit, so a batch run always ends. The exit code of the program is
// kExitSuccess unless a diagram named on the command line could not be
// opened (kExitOpenFailed) or a run was aborted or could not be started
// (kExitRunFailed); the first failure decides.
#pragma once

#include "model/util/exit_codes.h"

namespace dvx {

// The end of a run (the engine's runEnded hook): a block error in a run
// that was not aborted records kExitBlockError; with -re Exit is posted.
void notifyRunEnded(bool aborted);

// Records a failure in the exit code unless an earlier one is there.
void recordExitFailure(int code);

// Posts Exit once (later calls do nothing): used when -re has to end early.
void postExitOnce();

void resetBatchRunForTests();

}  // namespace dvx
