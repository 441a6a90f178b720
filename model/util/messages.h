// Message boxes, assertions and the log (exported ones in dravex.h).
#pragma once

#include <cstdarg>

#include "dravex.h"

#include "model/util/exit_codes.h"   // kAssertAbortExitCode

namespace dvx {

constexpr int kMessageMax = 512;
constexpr const char* kProductName = "Dravex";

// Text number `id` of the string table (the texts _MBOX shows when its style
// carries DVX_MB_HELP); "" for a number the table does not hold.
const char* stringTableText(int id);

// Formats `fmt` with `args` only when it contains '%' (a text without '%' is
// used unchanged, even if it would be an invalid format), cut to `size`.
void formatMessage(char* out, int size, const char* fmt, va_list args);

// System-modal error box with the error icon.
void errorMessage(const char* fmt, ...);

// The assertion box "Assert fail(%s), file %s, line %d" (the file's base
// name); Abort closes the log and ends the program at once with
// kAssertAbortExitCode, Retry and Ignore return.
void assertionFailed(const char* condition, const char* file, int line);

// Logs "Returning from line %d\n", closes the log and returns `result`.
int logAndClose(int line, int result);

// Closes the log (writing a line not ended yet). A later log write reopens
// it; the log is only ever appended to.
void closeLog();

// Closes the log and forgets that it was opened, so that the next write
// starts a new empty file at the path current then (tests).
void resetLogForTests();

// Path of "sim.log": $XDG_STATE_HOME/dravex/sim.log, else
// ~/.local/state/dravex/sim.log. DRAVEX_LOG_DIR overrides the folder, and a
// run's output folder (runOutputFolder) overrides both.
const char* logFilePath();

}  // namespace dvx

// Always-on check of an internal invariant; shows the assertion box.
#define DVX_ASSERT(cond) \
    ((cond) ? (void)0 : ::dvx::assertionFailed(#cond, __FILE__, __LINE__))
// Same, with the condition text given explicitly (as the messages name it).
#define DVX_ASSERT_TEXT(cond, text) \
    ((cond) ? (void)0 : ::dvx::assertionFailed(text, __FILE__, __LINE__))
