// The Simulate commands: Go (55), Stop (56, 111), Continue (57), Step (53),
// Evaluate once (54), Reset (58) and Snap States (247), and the engine's
// installation into the shell (command table, diagram hooks, random seed).
#pragma once

namespace dvx {

constexpr int kCmdSnapStates = 247;

void goCommand();
void stopCommand();
void continueCommand();
void stepCommand();
void resetCommand();
void evaluateOnceCommand();
void snapStatesCommand();

// Registers the commands above, sets the shell's runActive and
// resetSimulationTime hooks and seeds the random generator through the
// blocks' generator. installCore() calls it at start-up; calling it again
// after the command table or the hooks were reset is harmless.
void installEngine();

}  // namespace dvx
