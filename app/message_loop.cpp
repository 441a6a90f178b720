/*
 * Queues command numbers and runs them one at a time, each inside runAtRecoveryPoint. The loop
 * asks the host to pump, and a pump that calls dispatchNextPostedCommand takes the oldest number
 * and runs it. The queue is one static object, so a command posted while another runs waits behind
 * those already queued.
 */
#include "app/message_loop.h"

#include <deque>

#include "app/batch_run.h"
#include "app/diagram_commands.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/host.h"
#include "model/util/recovery.h"
#include "model/util/textfile.h"

namespace dvx {

namespace {

struct PostedCommands {
    std::deque<int> queue;
};

PostedCommands& posted() {
    static PostedCommands p;
    return p;
}

}  // namespace

void postCommand(int command) { posted().queue.push_back(command); }

bool hasPostedCommand() { return !posted().queue.empty(); }

int postedCommandCount() { return static_cast<int>(posted().queue.size()); }

bool dispatchNextPostedCommand() {
    std::deque<int>& queue = posted().queue;
    if (queue.empty()) return false;
    noteMessageHandling();
    const int command = queue.front();
    // Removed before it runs: a command that pumps messages itself, as a run does, would otherwise
    // find its own number still in front and start again.
    queue.pop_front();
    dispatchAtRecoveryPoint(command);
    return true;
}

int dispatchAtRecoveryPoint(int command, CommandResult* result) {
    // Keeps this value when the command unwinds before the assignment.
    CommandResult verdict = CommandResult::kNotImplemented;
    const int code = runAtRecoveryPoint([&] { verdict = dispatchCommand(command); });
    if (result) *result = verdict;
    // A Go that nothing implements, or that unwound, is a failed run: a
    // batch run must not report success for a run that never happened.
    if (command == kCmdGo && (code != 0 || verdict == CommandResult::kNotImplemented))
        notifyRunEnded(true);
    if (code == kUnwindCloseMainWindow) closeMainWindow();
    return code;
}

void installShellRecoveryHooks() {
    RecoveryHooks& hooks = recoveryHooks();
    hooks.closeOpenFiles = [] { closeAllTextFiles(); };
    hooks.restoreCursor = [] { host().setWaitCursor(false); };
}

void runMessageLoop() {
    // Checked before each pump, so commands still queued when quitting is requested are not
    // dispatched here.
    while (!shellState().quitRequested) {
        if (!host().pumpOneMessage()) break;
    }
}

void resetMessageLoopForTests() { posted() = PostedCommands{}; }

}  // namespace dvx
