// Faces of the linear systems: the transfer function's gain and fraction,
// the state space's four quadrants.
#include <QPen>
#include <algorithm>

#include "ui/canvas/block_face.h"
#include "ui/canvas/face_painters.h"

namespace dvx::ui {
namespace {

// The gain, then numerator over denominator with the fraction line.
void paintTransferFunction(QPainter& p, const FaceBody& f) {
    const CanvasMetrics& m = f.m;
    TransferFunctionTexts t = transferFunctionTexts(f.b);
    drawTextAt(p, m.charWidth, m.charHeight / 2, t.gain);
    int x = p.fontMetrics().horizontalAdvance(t.gain) + 3 * m.charWidth / 2;
    drawTextAt(p, x, 0, t.numerator);
    drawTextAt(p, x, m.charHeight, t.denominator);
    int len = static_cast<int>(std::max(t.numerator.size(), t.denominator.size())) * m.charWidth;
    p.setPen(f.r.blackPen);
    p.drawLine(x, m.charHeight, x + len, m.charHeight);
}

void paintStateSpace(QPainter& p, const FaceBody& f) {
    drawTextAt(p, f.m.charWidth, f.h / 4 - f.m.charHeight / 2, "A B");
    drawTextAt(p, f.m.charWidth, 3 * f.h / 4 - f.m.charHeight / 2, "C D");
    p.setPen(f.r.blackPen);
    p.drawLine(0, f.h / 2, f.w, f.h / 2);
    p.drawLine(f.w / 2, 0, f.w / 2, f.h);
}

}  // namespace

void registerLinearSystemFaces() {
    registerFacePainter("transferFunction", {paintBoxFrame, paintTransferFunction});
    registerFacePainter("stateSpace", {paintBoxFrame, paintStateSpace});
}

}  // namespace dvx::ui
