// The file dialogs of Open ("Open File", with a read-only box), Add ("Add
// File") and Save As. They start in the current directory and offer
// diagram files ("*.dvx") and all files. Save As applies the diagram
// files' name checks (".dvx" appended, "Overwrite existing file %s?", "Can
// not create %s") and opens again when they refuse the name.
#pragma once

#include <string>

class QWidget;

namespace dvx::ui {

std::string chooseFileToOpen(QWidget* parent, const char* title, bool* readOnly);
std::string chooseFileToSave(QWidget* parent, const std::string& current);

}  // namespace dvx::ui
