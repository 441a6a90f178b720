// The pointer shapes of the Edit menu's tools: a cross for most, a burst
// ("explode") for dissolving a compound block, a skull for deleting one
// block.
#pragma once

#include <QCursor>

#include "ui/canvas/level_view.h"

namespace dvx::ui {

// The cursor shown over the canvas while `tool` is armed (the arrow for
// Tool::Pointer).
QCursor toolCursor(Tool tool);

}  // namespace dvx::ui
