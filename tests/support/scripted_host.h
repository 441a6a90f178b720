// A host for tests: records every message and status note, and answers
// questions from a script (a queue of button ids); with the script empty it
// answers like a batch run would (safeDefaultAnswer).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "model/util/host.h"

namespace dvx::test {

struct RecordedMessage {
    std::string text;
    unsigned style;
    int answer;
};

class ScriptedHost : public Host {
public:
    int messageBox(const char* text, unsigned style) override;
    void statusNote(const char* text) override { notes.emplace_back(text); }
    void invalidateStatusField(int kind) override { invalidatedFields.push_back(kind); }
    void invalidateBlock(Node*) override { ++blockInvalidations; }
    void setWaitCursor(bool wait) override { waitCursor = wait; }
    bool pumpOneMessage() override { ++pumps; return false; }
    void beep() override { ++beeps; }
    ScreenSize screenSize() const override { return screen; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string& text) override { clipboard = text; }
    std::string clipboardText() override { return clipboard; }

    // Queues the answer to the next question.
    void answer(int button) { answers.push_back(button); }
    // Text of the last message, or "" when there was none.
    std::string lastMessage() const { return messages.empty() ? "" : messages.back().text; }
    bool sawMessage(const std::string& fragment) const;
    void clear();

    std::vector<RecordedMessage> messages;
    std::vector<std::string> notes;
    std::vector<int> invalidatedFields;
    std::deque<int> answers;
    std::string clipboard;
    ScreenSize screen{1024, 768};
    int blockInvalidations = 0;
    int pumps = 0;
    int beeps = 0;
    bool waitCursor = false;
};

// The host installed for the current test (reset before each test).
ScriptedHost& testHost();

// The answer when no answer is queued: batchAnswer, except that the
// assertion box is answered Ignore, so that a failed assertion shows up as a
// recorded message instead of ending the test program.
int safeDefaultAnswer(unsigned style);

}  // namespace dvx::test
