// The program's window road: the start-up of the headless road with the Qt
// host and the main window, then the Qt event loop until Exit.
//
// Start-up order: the QApplication; the Qt host; the recovery hooks, the
// File commands, the model and the edit commands (as the headless road);
// the stored placement and the frame; the linear-analysis library with the
// frame; the preference switches; the Blocks menu and the recent files;
// "view" and "status"; the frame shown (minimized with -i, else maximized
// when "maximized" is set); the diagrams of the command line opened; Go
// posted with -r; the event loop.
#pragma once

namespace dvx::ui {

// Runs the program with a window. Returns the process exit code.
int windowMain(int argc, char** argv);

}  // namespace dvx::ui
