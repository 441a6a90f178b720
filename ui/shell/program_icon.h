// The program's icon (the frame, the about box), drawn from its SVG.
#pragma once

#include <QIcon>

namespace dvx::ui {

QIcon programIcon();

}  // namespace dvx::ui
