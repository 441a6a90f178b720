#include "support/scripted_host.h"

namespace dvx::test {

int safeDefaultAnswer(unsigned style) {
    // The batch answer, but an assertion box is ignored: its Abort would end
    // the test program before the failure is reported.
    return isAssertionStyle(style) ? DVX_IDIGNORE : batchAnswer(style);
}

int ScriptedHost::messageBox(const char* text, unsigned style) {
    int reply;
    if (!answers.empty()) {
        reply = answers.front();
        answers.pop_front();
    } else {
        reply = safeDefaultAnswer(style);
    }
    messages.push_back({text, style, reply});
    return reply;
}

bool ScriptedHost::sawMessage(const std::string& fragment) const {
    for (const auto& m : messages)
        if (m.text.find(fragment) != std::string::npos) return true;
    return false;
}

void ScriptedHost::clear() {
    messages.clear();
    notes.clear();
    invalidatedFields.clear();
    answers.clear();
    clipboard.clear();
    blockInvalidations = pumps = beeps = 0;
    waitCursor = false;
}

ScriptedHost& testHost() {
    static ScriptedHost h;
    return h;
}

}  // namespace dvx::test
