// The program's exit codes, all in one place. The first failure of a batch
// run decides the code (app/batch_run.h).
#pragma once

namespace dvx {

constexpr int kExitSuccess = 0;
// A diagram named on the command line could not be opened.
constexpr int kExitOpenFailed = 1;
// A run was aborted, or Go could not run at all.
constexpr int kExitRunFailed = 2;
// Abort was chosen in an assertion box (the program ends at once).
constexpr int kAssertAbortExitCode = 3;
// A run finished, but a block reported an error during it (an error block
// fired, SETBLOCKERR, the block error report).
constexpr int kExitBlockError = 4;
// 5 is the window's unknown command-line option (app/command_line.h).
// A batch run's overrides (--set, --end, ...) did not fit the diagram: the
// run was refused before it started.
constexpr int kExitOverrideRefused = 6;
// A batch run finished, but a step of the implicit solver did not converge
// ("no convergence in %d iterations ...").
constexpr int kExitNoConvergence = 7;

// A wrong command line (-re without a diagram to run): the usage line is
// printed and nothing runs.
constexpr int kExitUsage = 64;

}  // namespace dvx
