// The program's entry: start-up, the message loop and shutdown.
//
// Start-up order: scan the command line for options; install the host
// (headless: with -re or without a display, which for now is always);
// set the recovery hooks; register the shell's commands; initialise the
// linear-analysis library; read the recent-file list from the settings;
// apply the options; open each diagram named on the command line; post Go
// (55) with -r or -re; run the message loop until Exit (105).
//
// Exit codes (app/batch_run.h): 0 when every named diagram opened and no
// run failed (also when nothing was run), 1 when a diagram could not be
// opened, 2 when a run was aborted or Go could not run at all.
#pragma once

namespace dvx {

// Runs the program with the given command line and returns the process exit
// code. Without a display (or with -re) the headless host serves messages.
int shellMain(int argc, char** argv);

}  // namespace dvx
