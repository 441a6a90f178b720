#include "support/scripted_host.h"

namespace dvx::test {

int safeDefaultAnswer(unsigned style) {
    switch (style & DVX_MB_TYPEMASK) {
    case DVX_MB_OKCANCEL: return DVX_IDCANCEL;
    case DVX_MB_ABORTRETRYIGNORE: return DVX_IDIGNORE;
    case DVX_MB_YESNOCANCEL: return DVX_IDNO;
    case DVX_MB_YESNO: return DVX_IDNO;
    case DVX_MB_RETRYCANCEL: return DVX_IDCANCEL;
    default: return DVX_IDOK;
    }
}

int ScriptedHost::messageBox(const char* text, unsigned style) {
    int reply;
    if (!answers.empty()) {
        reply = answers.front();
        answers.pop_front();
    } else {
        // Tests continue past assertion and debug boxes unless they ask
        // otherwise, so that the failure shows up as a recorded message.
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
