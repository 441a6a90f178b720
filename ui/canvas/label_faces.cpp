// Faces of the annotation family and of every type that shows its caption:
// the plain box, the wire label's optional rounded box, the comment's frame
// on paper, the wire positioner's line.
#include <QPen>

#include "model/node.h"
#include "ui/canvas/face_painters.h"
#include "ui/canvas/paint_level.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

// Wire labels and dates are boxed only while "Box Wire Labels" is on.
void paintRoundedFrame(QPainter& p, const FaceBody& f) {
    if (viewSettings().has(kPrefBoxWireLabels))
        p.drawRoundedRect(f.frame(), f.m.charWidth / 2, f.m.charHeight / 2, Qt::AbsoluteSize);
}

// The comment's editor paints itself on the screen; on paper its text
// word-wrapped in a rounded box.
void paintCommentFrame(QPainter& p, const FaceBody& f) {
    if (!f.o.singleSurface) return;
    const QRect frame = f.frame();
    p.setBrush(Qt::NoBrush);
    QRect box = frame.adjusted(-f.m.charWidth / 2, -f.m.charHeight / 4, f.m.charWidth / 2, f.m.charHeight / 4);
    p.drawRoundedRect(box, 2 * f.m.charWidth, f.m.charHeight, Qt::AbsoluteSize);
    p.setPen(QPen(f.r.text));
    p.drawText(frame, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8(f.b->name ? f.b->name : ""));
}

void paintPositionerLine(QPainter& p, const FaceBody& f) { p.drawLine(0, f.h / 2, f.w, f.h / 2); }

}  // namespace

void registerLabelFaces() {
    registerFacePainter("label", {paintBoxFrame, paintLabelLines});
    registerFacePainter("boxedLabel", {paintRoundedFrame, paintLabelLines});
    registerFacePainter("comment", {paintCommentFrame, nullptr, false});
    registerFacePainter("wirePositioner", {paintPositionerLine, nullptr});
}

}  // namespace dvx::ui
