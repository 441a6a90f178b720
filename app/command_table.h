// The command table: command number -> operation.
//
// Every menu item, accelerator and internal command (app/command_numbers.h)
// arrives here. Modules register their operations at start-up, a single
// number or a range (the operation of a range receives the number). A number
// nobody registered is offered to the linear-analysis library; when that
// declines too, the user sees "Command (%d) not implemented".
#pragma once

#include <functional>

namespace dvx {

enum class CommandResult {
    kHandled,            // a registered operation ran
    kHandledByAnalysis,  // the linear-analysis library took it
    kNotImplemented,     // nobody handles it; the message was shown
};

using CommandOperation = std::function<void()>;
using CommandRangeOperation = std::function<void(int command)>;

// Registers (or replaces) the operation of one command number.
void registerCommand(int command, CommandOperation operation);
// Registers an operation for every number in first..last (inclusive). A
// single-number registration takes precedence over a range.
void registerCommandRange(int first, int last, CommandRangeOperation operation);
void unregisterCommand(int command);
bool commandRegistered(int command);

// Runs the operation of `command`. Operations may unwind to the recovery
// point; callers that are not already inside one use dispatchAtRecoveryPoint
// (app/message_loop.h). The view hears of every dispatched command
// (View::afterCommand).
CommandResult dispatchCommand(int command);

void resetCommandTableForTests();

}  // namespace dvx
