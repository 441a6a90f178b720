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

struct CommandLineOptions;

// Runs the program with the given command line and returns the process exit
// code. Without a display (or with -re) the headless host serves messages.
int shellMain(int argc, char** argv);

// The core's start-up without a window, as the batch road does it (also
// used by programs that drive the core in their own process): the core's
// modules, the linear-analysis library, the recent files, the add-on
// libraries of the settings file, the real-time driver and the options.
// The caller installs the host first.
void startBatchCore(const CommandLineOptions& options);

// The shutdown after the message loop: the diagram deleted, the add-on
// libraries and the driver unloaded, the log closed.
void shutDownBatchCore();

}  // namespace dvx
