// A display block drawn alone onto any painter: the entry for printing a
// plot, strip chart or meter ("&Print" of its frame) and for copying it as
// a picture.
//
//   QPainter p(&printer);             // or a QImage, a QPixmap, a QPicture
//   DisplayStyle style = screenDisplayStyle();
//   style.font = ...; style.metrics = ...;   // the device's font cell
//   paintDisplay(p, block, QRect(QPoint(0, 0), pageSize), style, window);
//
// The drawing fills `rect` and takes its size from it, not from the window;
// it is made as on a single surface whatever `style.singleSurface` says: the
// title heads it ("Plot" or "Strip Chart" when the block has none; a meter's
// name). A strip chart shows the seconds its window shows now when `display`
// is its window (StripChartWidget), else the whole history it still holds.
#pragma once

#include <QRect>

#include "ui/displays/display_style.h"

class QPainter;
class QWidget;

namespace dvx {
struct Node;
}

namespace dvx::ui {

// False when `block` is not a display block (nothing is drawn).
bool paintDisplay(QPainter& p, const dvx::Node* block, QRect rect, const DisplayStyle& style,
                  const QWidget* display = nullptr);

}  // namespace dvx::ui
