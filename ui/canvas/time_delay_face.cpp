// The time delay's face: "e" and a raised "-sTd" in three-quarter size.
#include "ui/canvas/face_painters.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

void paintTimeDelay(QPainter& p, const FaceBody& f) {
    int y = f.h / 2 - f.m.charHeight / 2;
    drawTextAt(p, f.m.charWidth, y, "e");
    int x = f.m.charWidth + p.fontMetrics().horizontalAdvance("e");
    p.setFont(diagramQFont(f.m.dpiY, 0.75));
    drawTextAt(p, x, y - f.m.charHeight / 4, "-sTd");
}

}  // namespace

void registerTimeDelayFace() { registerFacePainter("timeDelay", {paintBoxFrame, paintTimeDelay}); }

}  // namespace dvx::ui
