// Faces of the arithmetic family (the others show their caption): the
// summing junction's has no frame, a tick per input, the output line and a
// sigma in a circle drawn in a 1000 x 1000 square.
#include <QPen>
#include <algorithm>

#include "model/node.h"
#include "ui/canvas/face_painters.h"

namespace dvx::ui {
namespace {

void paintSummingJunction(QPainter& p, const FaceBody& f) {
    const int w = f.w, h = f.h;
    p.setPen(f.r.blackPen);
    int n = std::max(1, static_cast<int>(f.b->inputs.curSize));
    int a = h / n;
    bool rot = f.b->flags & kNodeRotated;
    for (int i = 0; i < n; ++i) {
        int y = a / 2 + a * i;
        if (rot) p.drawLine(w, y, w - w / 8, y);
        else p.drawLine(0, y, w / 8, y);
    }
    if (rot) p.drawLine(w - h, h / 2, 0, h / 2);
    else p.drawLine(h, h / 2, w, h / 2);
    int s = std::min(w, h);
    p.save();
    if (rot) p.translate(w - s, 0);
    p.scale(s / 1000.0, s / 1000.0);
    // The pen keeps its width in body pixels inside the 1000 x 1000 square.
    QPen pen = f.r.blackPen;
    if (!pen.isCosmetic() && s > 0) pen.setWidthF(pen.widthF() * 1000.0 / s);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(0, 0, 1000, 1000));
    drawPolyline(p, {{750, 312}, {750, 250}, {250, 250}, {500, 500}, {250, 750}, {750, 750}, {750, 688}});
    p.restore();
}

}  // namespace

void registerArithmeticFaces() { registerFacePainter("summingJunction", {nullptr, paintSummingJunction}); }

}  // namespace dvx::ui
