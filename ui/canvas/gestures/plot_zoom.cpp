#include "ui/canvas/gestures/plot_zoom.h"

#include "ui/canvas/canvas_controller.h"

namespace dvx::ui {

// The pointer shows what lies under it, as when nothing runs.
void PlotZoom::move(QPoint p) { c_.hoverCursor(p); }

}  // namespace dvx::ui
