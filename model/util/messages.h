// Message boxes, assertions and the log (exported ones in dravex.h).
#pragma once

#include <cstdarg>

#include "dravex.h"

namespace dvx {

constexpr int kMessageMax = 512;
constexpr const char* kProductName = "Dravex";

// Formats `fmt` with `args` only when it contains '%' (a text without '%' is
// used unchanged, even if it would be an invalid format), cut to `size`.
void formatMessage(char* out, int size, const char* fmt, va_list args);

// System-modal error box with the error icon.
void errorMessage(const char* fmt, ...);

// The assertion box "Assert fail(%s), file %s, line %d"; Abort ends the
// program, Retry and Ignore return.
void assertionFailed(const char* condition, const char* file, int line);

// Logs "Returning from line %d\n", closes the log and returns `result`.
int logAndClose(int line, int result);

void closeLog();

// Path of "sim.log": $XDG_STATE_HOME/dravex/sim.log, else
// ~/.local/state/dravex/sim.log. DRAVEX_LOG_DIR overrides the folder.
const char* logFilePath();

}  // namespace dvx

// Always-on check of an internal invariant; shows the assertion box.
#define DVX_ASSERT(cond) \
    ((cond) ? (void)0 : ::dvx::assertionFailed(#cond, __FILE__, __LINE__))
// Same, with the condition text given explicitly (as the messages name it).
#define DVX_ASSERT_TEXT(cond, text) \
    ((cond) ? (void)0 : ::dvx::assertionFailed(text, __FILE__, __LINE__))
