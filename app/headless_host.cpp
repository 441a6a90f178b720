#include "app/headless_host.h"

#include <cstdio>

#include "app/message_loop.h"
#include "engine/run_state.h"
#include "model/names.h"

namespace dvx {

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
    // A, A, A, B prints A, then a count of 2, then B.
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

// The exchange pump and the posted commands announce their messages; the
// progress line reads the run's time only, never a block.
bool HeadlessHost::pumpOneMessage() {
    progress_.tick();
    // An exchange message (a request, a poke) and a posted command may both
    // be waiting: handle one of each.
    const bool exchanged = pumpExchange();
    // With pumpExchange() on the right of the || a dispatched command would short-circuit it.
    return dispatchNextPostedCommand() || exchanged;
}

}  // namespace dvx
