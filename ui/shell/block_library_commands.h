// The block library window and quick insert in the frame: the View menu's
// "Block Library" switch (remembered under "library" and "libraryArea"),
// quick insert at the pointer (Ctrl+Space), and placing a block at a canvas
// point the way the Blocks menu and a click do it, for a drop from the
// library and for quick insert.
#pragma once

#include <QPoint>

namespace dvx::ui {

class MainWindow;
class QuickInsertPopup;

// Registers the two commands and lets the canvas take blocks dropped from
// the library.
void installBlockLibraryCommands(MainWindow& w);
// Shows the library window when the settings say so, at its stored edge.
void restoreBlockLibrary(MainWindow& w);

// Runs Blocks menu `command` (the block then follows the pointer) and ends
// the placement with a click at `surfacePoint` of the canvas. False when the
// command placed nothing (refused during a run, not a block).
bool placeBlockAt(MainWindow& w, int command, QPoint surfacePoint);

// Opens the quick-insert popup at canvas point `surfacePoint`; a choice
// places the block there.
QuickInsertPopup* openQuickInsert(MainWindow& w, QPoint surfacePoint);

}  // namespace dvx::ui
