// The program's window road: the start-up of the headless road with the Qt
// host and the main window, then the Qt event loop until Exit.
//
// Start-up order: the run overrides taken out of the line; the
// QApplication; the Qt host; the options; the core; the diagram font, the
// view settings and the user colours; the dialogs and displays; the stored
// placement and the frame, installed as the core's view; the
// linear-analysis library with the frame; the recent files, the add-on
// libraries and the real-time driver; the value exchange (a note that it
// cannot start waits for the event loop, so it comes up over the window
// and the diagrams); "view" and "status"; the frame shown
// (minimized with -i, else maximized when "maximized" is set); the
// diagrams of the command line opened (the overrides applied); Go posted
// with -r; the event loop.
#pragma once

namespace dvx::ui {

// Runs the program with a window. Returns the process exit code.
int windowMain(int argc, char** argv);

}  // namespace dvx::ui
