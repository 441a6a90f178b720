// The program's entry: start-up, the message loop and shutdown.
#pragma once

namespace dvx {

// Runs the program with the given command line and returns the process exit
// code. Without a display (or with -re) the headless host serves messages.
int shellMain(int argc, char** argv);

}  // namespace dvx
