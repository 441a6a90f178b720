/*
 * Draws one level twice through the same helper, first into an SVG generator and then into an
 * image, and offers both to the clipboard as one MIME object. The crop rectangle is computed once,
 * before any drawing, and sets the size of both, so they show the same part of the canvas. With an
 * empty client size the result holds empty pictures and an empty crop.
 */
#include "ui/print/copy_picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "model/shell_state.h"
#include "ui/print/diagram_extent.h"
#include "ui/print/page_drawing.h"

namespace dvx::ui {
namespace {

constexpr int kPictureDpi = 96;

// The level at its screen positions, the canvas point `crop.topLeft()` at
// the picture's corner, on white.
void drawPicture(QPainter& p, Node* level, const PaintOptions& screen, QSize client, const QRect& crop) {
    p.fillRect(QRect(QPoint(0, 0), crop.size()), Qt::white);
    SurfaceSetup setup;
    setup.paint = surfaceOptions(screen, screen.metrics.dpiX, screen.metrics.dpiY);
    // surfaceOptions measured the font anew; the screen's own metrics go back in because the
    // blocks keep their screen positions and sizes.
    setup.paint.metrics = screen.metrics;
    setup.paint.fillBackground = false;
    setup.screen = screen.metrics;
    setup.canvasClient = client;
    setup.scaled = false;
    setup.titleBand = false;
    // This is in canvas coordinates and becomes the clip of the unscaled drawing; the translation
    // below moves the same rectangle to the picture's corner.
    setup.drawn = crop;
    p.translate(-crop.topLeft());
    drawLevelOnSurface(p, level, setup, client, QString());
}

}  // namespace

LevelPicture drawLevelPicture(Node* level, const PaintOptions& screen, QSize client) {
    LevelPicture picture;
    if (client.isEmpty()) return picture;
    picture.crop = croppedRect(level, screen, client);
    const QSize size = picture.crop.size();
    {
        // At the end of this block the painter is destroyed first, then the generator, then the
        // buffer, so the SVG text is finished before anyone reads it.
        QBuffer buffer(&picture.svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setTitle(QString::fromStdString(titleText()));
        svg.setDescription(QStringLiteral("Block diagram"));
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The nominal size: one third of the drawing at 96 pixels per inch.
        svg.setResolution(3 * kPictureDpi);
        QPainter p(&svg);
        drawPicture(p, level, screen, client, picture.crop);
    }
    picture.bitmap = QImage(size, QImage::Format_RGB32);
    picture.bitmap.fill(Qt::white);
    {
        QPainter p(&picture.bitmap);
        drawPicture(p, level, screen, client, picture.crop);
    }
    return picture;
}

void putPictureOnClipboard(const LevelPicture& picture) {
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), picture.svg);
    data->setImageData(picture.bitmap);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace dvx::ui
