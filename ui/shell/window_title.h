// The frame's title as desktop programs show it: the diagram's file name
// without its folder, Qt's modified placeholder "[*]" after it (the
// window shows a "*" there while the diagram has unsaved changes), then
// whatever the diagram's title says after the name: " (recovered)" for a
// diagram read from a damaged file, the path of the open compound block
// ("::outer.inner").
//
//   "tank.dvx[*]"   "tank.dvx[*] (recovered)"   "tank.dvx[*]::plant.valve"
//
// The folder is not lost: the full path is the File menu's tooltip and
// shows in the status bar. The printed page keeps the diagram's own title
// (the product name and the whole path).
#pragma once

#include <QString>
#include <string>

namespace dvx::ui {

// `diagramTitle`: the diagram's title ("Dravex-/home/u/tank.dvx::plant");
// `fileName`: the current file name in it (a path or "Diagram1").
QString windowTitleFor(const std::string& diagramTitle, const std::string& fileName);

// The title of the current diagram (titleText and the file name).
QString currentWindowTitle();

// The current diagram's full path ("" for a diagram never saved or read).
QString currentDiagramPath();

}  // namespace dvx::ui
