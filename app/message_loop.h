// Posted commands, the recovery point around every command, and the
// message loop of a host that never waits.
//
// Commands posted with postCommand wait in a first-in first-out queue until
// the host pumps them (Host::pumpOneMessage, which the run loop also calls
// once per time step). Each command runs at the recovery point: when it
// unwinds, the recovery hooks abort the active run, close the text files and
// restore the cursor, and the loop goes on; an unwind with code 3 closes the
// main window, which ends the loop.
#pragma once

#include "app/command_table.h"

namespace dvx {

void postCommand(int command);
bool hasPostedCommand();
int postedCommandCount();

// Dispatches the oldest posted command. False when none was waiting.
bool dispatchNextPostedCommand();

// Runs `command` at the recovery point and returns the unwind code (0 when
// it finished normally). `result` (optional) receives the table's verdict;
// it stays kNotImplemented when the command unwound.
int dispatchAtRecoveryPoint(int command, CommandResult* result = nullptr);

// Sets the recovery hooks the shell owns: closing every text file and
// resetting the wait cursor. (The run control sets abortActiveRun.)
void installShellRecoveryHooks();

// Pumps the host until Exit quits the program. The host must never wait:
// when nothing is pending, nothing more can arrive and the loop ends too.
void runMessageLoop();

void resetMessageLoopForTests();

}  // namespace dvx
