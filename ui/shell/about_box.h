// The about box "AboutBox": the program's icon, its name and
// "Dravex Version 1.5".
#pragma once

#include <QString>

class QWidget;

namespace dvx::ui {

QString aboutText();   // "Dravex Version 1.5"
void showAboutBox(QWidget* parent);

}  // namespace dvx::ui
