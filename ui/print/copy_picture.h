// The picture copy: the current level drawn in single-surface mode at its
// screen positions (no scaling, no title) as a vector picture (SVG) and
// as a bitmap for programs that take only bitmaps.
//
// The SVG's drawing covers the canvas client area (its view box); its
// nominal size is one third of the client width and height at 96 pixels
// per inch, as the picture's extent has always been. The bitmap is the
// client area at full size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "ui/canvas/paint_level.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

struct LevelPicture {
    QByteArray svg;
    QImage bitmap;
};

// `screen`: how the canvas paints (its metrics and resources); `client`:
// the canvas client size.
LevelPicture drawLevelPicture(dvx::Node* level, const PaintOptions& screen, QSize client);

// Puts the picture on the system clipboard: "image/svg+xml" and an image.
void putPictureOnClipboard(const LevelPicture& picture);

}  // namespace dvx::ui
