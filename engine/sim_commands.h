// The Simulate commands: Go (55), Stop (56, 111), Continue (57), Step (53),
// Evaluate once (54), Reset (58) and Snap States (247). The shell puts them
// in the command table (app/core_commands.h).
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

}  // namespace dvx
