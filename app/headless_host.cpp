#include "app/headless_host.h"

#include <cstdio>

#include "app/message_loop.h"
#include "engine/run_state.h"
#include "model/names.h"

namespace dvx {

int batchAnswer(unsigned style) {
    switch (style & DVX_MB_TYPEMASK) {
    case DVX_MB_OKCANCEL: return DVX_IDCANCEL;
    case DVX_MB_ABORTRETRYIGNORE:
        return (style & DVX_MB_ICONMASK) == DVX_MB_ICONHAND ? DVX_IDABORT : DVX_IDIGNORE;
    case DVX_MB_YESNOCANCEL: return DVX_IDNO;
    case DVX_MB_YESNO: return DVX_IDNO;
    case DVX_MB_RETRYCANCEL: return DVX_IDCANCEL;
    default: return DVX_IDOK;
    }
}

const char* buttonName(int id) {
    switch (id) {
    case DVX_IDOK: return "OK";
    case DVX_IDCANCEL: return "Cancel";
    case DVX_IDABORT: return "Abort";
    case DVX_IDRETRY: return "Retry";
    case DVX_IDIGNORE: return "Ignore";
    case DVX_IDYES: return "Yes";
    case DVX_IDNO: return "No";
    default: return "?";
    }
}

HeadlessHost::~HeadlessHost() {
    progress_.erase();
    flushRepeats();
}

int HeadlessHost::messageBox(const char* text, unsigned style) {
    const int answer = batchAnswer(style);
    std::string line = std::string("Dravex: ") + text;
    const RunState& run = runState();
    if (run.active && run.currentBlock) line += std::string(" [block ") + nameWithId(run.currentBlock) + "]";
    if ((style & DVX_MB_TYPEMASK) != DVX_MB_OK) line += std::string(" [answered: ") + buttonName(answer) + "]";
    print(line);
    return answer;
}

void HeadlessHost::print(const std::string& line) {
    if (line == lastLine_) {
        ++repeats_;
        return;
    }
    progress_.erase();
    flushRepeats();
    std::fprintf(stderr, "%s\n", line.c_str());
    lastLine_ = line;
}

void HeadlessHost::flushRepeats() {
    if (repeats_ > 0)
        std::fprintf(stderr, "Dravex: (last message repeated %ld more time%s)\n", repeats_, repeats_ == 1 ? "" : "s");
    repeats_ = 0;
}

void HeadlessHost::statusNote(const char* text) { print(std::string("Dravex: ") + text); }

bool HeadlessHost::pumpOneMessage() {
    progress_.tick();
    return dispatchNextPostedCommand();
}

}  // namespace dvx
