// Faces of the signal consumers and of the slider: the displays' frames
// (their windows draw themselves on the screen), the light, the slider's
// value over its bar.
#include <QPen>
#include <algorithm>

#include "model/node.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/face_painters.h"
#include "ui/canvas/paint_level.h"
#include "ui/canvas/slider_bar.h"

namespace dvx::ui {
namespace {

// Plots, strip charts and meters: on one surface (paper, a picture) a
// rectangle and the display drawn into it.
void paintDisplayFrame(QPainter& p, const FaceBody& f) {
    if (!f.o.singleSurface) return;
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(-1, -1, f.w + 1, f.h + 1));
    if (const DisplayFacePainter& paint = displayFacePainter()) {
        p.save();
        paint(p, f.b, QRect(0, 0, f.w, f.h), f.o);
        p.restore();
    }
}

void paintLightFrame(QPainter& p, const FaceBody& f) {
    p.setBrush(f.r.lightBrush);
    p.drawRect(f.frame());
}

// Blue below the low limit, red above the high one, green between.
void paintLight(QPainter& p, const FaceBody& f) {
    const dvx::Node* b = f.b;
    double v = b->params ? b->params[0] : 0, lo = b->params ? b->params[1] : 0, hi = b->params ? b->params[2] : 1;
    QColor c = v < lo ? QColor(0, 0, 255) : v > hi ? QColor(255, 0, 0) : QColor(0, 255, 0);
    if (!f.r.colour) c = Qt::black;
    p.setPen(QPen(c));
    p.setBrush(c);
    p.drawEllipse(QRect(4, 4, f.w - 9, f.h - 9));
}

void paintSlider(QPainter& p, const FaceBody& f) {
    const int w = f.w, h = f.h;
    int bar = scrollBarExtent();
    int top = 0, avail = h - bar;
    QString s = blockLabel(f.b);
    drawTextAt(p, f.m.charWidth, top + (avail - p.fontMetrics().height()) / 2, s);
    if (!f.o.singleSurface) return;
    // The scroll bar is a child window on the screen; on paper a track with
    // the thumb at the slider's position.
    QRect track(0, h - bar, w - 1, bar - 1);
    p.setPen(f.r.blackPen);
    p.setBrush(f.r.lightBrush);
    p.drawRect(track);
    int span = std::max(0, w - 3 * bar);
    int x = bar + span * SliderBar::positionFor(f.b) / 1000;
    p.setBrush(f.r.faceBrush);
    p.drawRect(QRect(x, h - bar, bar - 1, bar - 1));
}

}  // namespace

void registerConsumerFaces() {
    registerFacePainter("display", {paintDisplayFrame, nullptr});
    registerFacePainter("light", {paintLightFrame, paintLight});
    registerFacePainter("slider", {paintBoxFrame, paintSlider});
}

}  // namespace dvx::ui
