// The frame's title as desktop programs show it: the diagram's file name
// without its folder, Qt's modified placeholder "[*]" after it (the
// window shows a "*" there while the diagram has unsaved changes), then
// " (recovered)" for a diagram read from a damaged file and the path of
// the open compound block ("::outer.inner").
//
//   "tank.dvx[*]"   "tank.dvx[*] (recovered)"   "tank.dvx[*]::plant.valve"
//
// The folder is not lost: the full path is the File menu's tooltip and
// shows in the status bar.
#pragma once

#include <QString>
#include <string>

namespace dvx::ui {

// `fileName`: the current file name (a path or "Diagram1").
QString windowTitleFor(const std::string& fileName, bool recovered, const std::string& compoundPath);

// The title of the current diagram (shell state and open compound).
QString currentWindowTitle();

// The current diagram's full path ("" for a diagram never saved or read).
QString currentDiagramPath();

}  // namespace dvx::ui
