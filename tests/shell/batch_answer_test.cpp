// One batch answer per message box style, given alike by the headless host
// of batch runs, the default host (before any host is installed) and the
// tests' scripted host; the scripted host differs only on the assertion box.
#include "app/headless_host.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

struct AnswerCase {
    const char* box;
    unsigned style;
    int answer;
};

const AnswerCase kAnswerCases[] = {
    {"OK", DVX_MB_OK, DVX_IDOK},
    {"OK with the error icon", DVX_MB_OK | DVX_MB_ICONHAND, DVX_IDOK},
    {"OK/Cancel", DVX_MB_OKCANCEL | DVX_MB_ICONQUESTION, DVX_IDCANCEL},
    {"Yes/No", DVX_MB_YESNO | DVX_MB_ICONQUESTION, DVX_IDNO},
    {"Yes/No/Cancel", DVX_MB_YESNOCANCEL, DVX_IDNO},
    {"Retry/Cancel", DVX_MB_RETRYCANCEL, DVX_IDCANCEL},
    {"block error (Abort/Retry/Ignore)", DVX_MB_ABORTRETRYIGNORE, DVX_IDIGNORE},
    {"debug message with a warning icon", DVX_MB_ABORTRETRYIGNORE | DVX_MB_ICONEXCLAMATION, DVX_IDIGNORE},
    {"assertion (Abort/Retry/Ignore, error icon)", DVX_MB_ABORTRETRYIGNORE | DVX_MB_ICONHAND, DVX_IDABORT},
};

TEST_F(ShellTest, EveryHostGivesTheOneBatchAnswer) {
    HeadlessHost headless;
    ScriptedHost scripted;
    for (const AnswerCase& c : kAnswerCases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(batchAnswer(c.style), c.answer);
        EXPECT_EQ(headless.messageBox(c.box, c.style), c.answer);
        setHost(nullptr);
        EXPECT_EQ(dvx::host().messageBox(c.box, c.style), c.answer) << "the default host";
        setHost(&testHost());
        const bool assertion = c.answer == DVX_IDABORT;   // only the assertion box aborts
        EXPECT_EQ(isAssertionStyle(c.style), assertion);
        EXPECT_EQ(scripted.messageBox(c.box, c.style), assertion ? DVX_IDIGNORE : c.answer);
    }
}

}  // namespace
}  // namespace dvx::test
