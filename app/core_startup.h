// Start-up of the core and its one reset for tests.
//
// installCore() wires the modules together, in layer order: the block
// routines and kind records (blocks), the integration methods and the
// Simulate commands (engine), the diagram reader and writer (files), the
// File and Edit commands and the recovery hooks (app), and makes the empty
// diagram. Nothing in the core runs before it is called: the program calls
// it once at start-up, the test main once per test program, benchmarks and
// fuzz targets before their first use. Calling it again does nothing new.
//
// The window installs itself with installView(); batch runs keep the
// headless view. The host (model/util/host.h) is installed separately.
#pragma once

namespace dvx {

class View;

void installCore();

// Installs `v` as the view (nullptr: the headless view) and hands it what
// it shows from the start: the diagram font is measured again, the title
// and the Edit and File menus are sent.
void installView(View* v);

// Puts every module back as installCore() left it: no run, the simulation
// settings and shell state at their defaults, an empty diagram with empty
// edit buffers and undo, the command table, posted commands, recent files
// and every hook record as at start-up, the headless view. The host stays.
void resetCoreForTests();

}  // namespace dvx
