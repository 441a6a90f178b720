// The picture copy: the current level drawn in single-surface mode at its
// screen positions (no scaling, no title) as a vector picture (SVG) and
// as a bitmap for programs that take only bitmaps.
//
// The picture is cropped to the diagram (diagram_extent.h: every block,
// connector and wire, with a margin of one character) instead of the
// whole canvas client area. The SVG's view box is that rectangle; its
// nominal size is one third of its width and height at 96 pixels per
// inch, the proportion the picture's extent has always had to the
// drawing. The bitmap is the same rectangle at full size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include "ui/canvas/paint_level.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

struct LevelPicture {
    QByteArray svg;
    QImage bitmap;
    QRect crop;        // the canvas rectangle drawn (extent and margin)
};

// `screen`: how the canvas paints (its metrics and resources); `client`:
// the canvas client size (where an opened compound's own connectors lie).
LevelPicture drawLevelPicture(dvx::Node* level, const PaintOptions& screen, QSize client);

// Puts the picture on the system clipboard: "image/svg+xml" and an image.
void putPictureOnClipboard(const LevelPicture& picture);

}  // namespace dvx::ui
