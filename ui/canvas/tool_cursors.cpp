/*
 * Supplies the mouse cursor for each tool: standard Qt shapes for most, and two drawn with
 * QPainter on a transparent 32 by 32 pixmap. The drawn ones are made at first use and then kept.
 */
#include "ui/canvas/tool_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace dvx::ui {
namespace {

constexpr int kSize = 32;

QPixmap blankPixmap() {
    QPixmap pm(kSize, kSize);
    // A new pixmap's contents are undefined until filled.
    pm.fill(Qt::transparent);
    return pm;
}

// An eight-pointed burst around the hot spot at the centre.
QCursor explodeCursor() {
    QPixmap pm = blankPixmap();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    const double c = kSize / 2.0;
    for (int i = 0; i < 16; ++i) {
        // Sixteen corners, 22.5 degrees apart, alternate between tip and notch: the first is at
        // (30, 16), the second near (21.5, 18.3). Tips stay two pixels inside the edge.
        double r = (i % 2 == 0) ? 14.0 : 6.0;
        double a = i * M_PI / 8.0;
        star << QPointF(c + r * std::cos(a), c + r * std::sin(a));
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(star);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(c, c), 2.5, 2.5);
    return QCursor(pm, kSize / 2, kSize / 2);
}

// A skull with crossed bones; the hot spot is the middle of the skull.
QCursor skullCursor() {
    QPixmap pm = blankPixmap();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen outline(Qt::black, 1.5);
    // Bones behind the skull.
    p.setPen(QPen(Qt::black, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 20), QPointF(27, 30));
    p.drawLine(QPointF(27, 20), QPointF(5, 30));
    // Narrower white over black leaves a 1.25 pixel outline on each side. Both black strokes come
    // first, so no outline cuts through the crossing.
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 20), QPointF(27, 30));
    p.drawLine(QPointF(27, 20), QPointF(5, 30));
    // Cranium and jaw.
    QPainterPath head;
    head.addEllipse(QRectF(7, 1, 18, 17));
    head.addRoundedRect(QRectF(11, 13, 10, 9), 2, 2);
    p.setPen(outline);
    p.setBrush(Qt::white);
    // Merging the overlapping shapes removes the seam between them and the hole that the default
    // odd-even fill would leave there.
    p.drawPath(head.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(10.5, 7, 4.5, 5));
    p.drawEllipse(QRectF(17, 7, 4.5, 5));
    p.drawPolygon(QPolygonF({QPointF(16, 12.5), QPointF(14.5, 15.5), QPointF(17.5, 15.5)}));
    p.setPen(QPen(Qt::black, 1.0));
    for (double x : {13.5, 16.0, 18.5}) p.drawLine(QPointF(x, 18), QPointF(x, 21.5));
    return QCursor(pm, kSize / 2, 11);
}

}  // namespace

QCursor toolCursor(Tool tool) {
    switch (tool) {
    case Tool::Pointer: return QCursor(Qt::ArrowCursor);
    case Tool::DissolveCompound: {
        // Local, not global, because a QPixmap needs the application object to exist first.
        static const QCursor c = explodeCursor();
        return c;
    }
    case Tool::DeleteOneBlock: {
        static const QCursor c = skullCursor();
        return c;
    }
    default: return QCursor(Qt::CrossCursor);
    }
}

}  // namespace dvx::ui
