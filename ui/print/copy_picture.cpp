/*
 * Draws one level twice with the same routine, first through an SVG generator into memory and then
 * onto a white bitmap, so both forms show the same positions. The pair then goes to the clipboard
 * as one object, from which the receiving program picks a form.
 */
#include "ui/print/copy_picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "model/shell_state.h"
#include "ui/print/page_drawing.h"

namespace dvx::ui {
namespace {

// At 3 * 96 = 288 pixels per inch a client 960 pixels wide measures 3.33 inches, or 320 pixels at
// 96.
constexpr int kPictureDpi = 96;

void drawPicture(QPainter& p, Node* level, const PaintOptions& screen, QSize client) {
    SurfaceSetup setup;
    setup.paint = surfaceOptions(screen, screen.metrics.dpiX, screen.metrics.dpiY);
    // surfaceOptions measures the font afresh; the canvas's own metrics replace that, since
    // rectangles are not rescaled here.
    setup.paint.metrics = screen.metrics;
    setup.screen = screen.metrics;
    setup.canvasClient = client;
    setup.scaled = false;
    setup.titleBand = false;
    drawLevelOnSurface(p, level, setup, client, QString());
}

}  // namespace

LevelPicture drawLevelPicture(Node* level, const PaintOptions& screen, QSize client) {
    LevelPicture picture;
    if (client.isEmpty()) return picture;
    {
        QBuffer buffer(&picture.svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setTitle(QString::fromStdString(titleText()));
        svg.setDescription(QStringLiteral("Block diagram"));
        svg.setSize(client);
        svg.setViewBox(QRect(QPoint(0, 0), client));
        // The nominal size: one third of the client at 96 pixels per inch.
        svg.setResolution(3 * kPictureDpi);
        // Declared last, so it ends first and the SVG is finished while generator and buffer still
        // exist.
        QPainter p(&svg);
        drawPicture(p, level, screen, client);
    }
    picture.bitmap = QImage(client, QImage::Format_RGB32);
    picture.bitmap.fill(Qt::white);
    {
        QPainter p(&picture.bitmap);
        drawPicture(p, level, screen, client);
    }
    return picture;
}

void putPictureOnClipboard(const LevelPicture& picture) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), picture.svg);
    data->setImageData(picture.bitmap);
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace dvx::ui
