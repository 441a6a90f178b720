// The painters of block faces, registered under the keys the types' records
// name (BlockFace::painter, model/catalogue/block_presentation.h). Each
// family of types registers its painters from its own file (icon_faces.cpp,
// consumer_faces.cpp, ...); paintBlockFace asks the block's record for the
// key and draws with what is registered under it.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/draw_resources.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

struct PaintOptions;

// The body a face is painted in (the painter's origin at its top left) and
// what it is painted with.
struct FaceBody {
    const dvx::Node* b;
    int w, h;
    const CanvasMetrics& m;
    const DrawResources& r;
    const PaintOptions& o;
    QRect frame() const { return QRect(0, 0, w - 1, h - 1); }
};

using FaceStep = void (*)(QPainter& p, const FaceBody& f);

// A face: its frame (drawn with the body's fill brush and the black pen)
// and what it shows inside (drawn with the text pen).
struct FacePainter {
    FaceStep frame = nullptr;     // null: no frame
    FaceStep contents = nullptr;  // null: nothing inside
    // A selected block is drawn inverted; false for faces that show their
    // selection otherwise (a comment by its frame).
    bool invertsWhenSelected = true;
};

// Registers `painter` under `key` (a later registration replaces it).
void registerFacePainter(const char* key, const FacePainter& painter);
// The painter registered under `key`; the plain label face for a null or
// unknown key.
const FacePainter& facePainter(const char* key);
// True when a painter is registered under `key`.
bool hasFacePainter(const char* key);
// The painter of `block`'s face (its record's key).
const FacePainter& facePainterOf(const dvx::Node* block);

// The family registrations (called once, on the first look-up).
void registerLabelFaces();
void registerIconFaces();
void registerConsumerFaces();
void registerArithmeticFaces();
void registerLinearSystemFaces();
void registerTimeDelayFace();

// Helpers of the painters.
void drawPolyline(QPainter& p, std::initializer_list<QPoint> pts);
// Text with its top at y.
void drawTextAt(QPainter& p, int x, int y, const QString& s);
// The caption's lines, tabs expanded.
QStringList labelLines(const dvx::Node* block);
// The filled body rectangle.
void paintBoxFrame(QPainter& p, const FaceBody& f);
// The caption's lines from x = charWidth, centred vertically.
void paintLabelLines(QPainter& p, const FaceBody& f);
// The system scroll-arrow size (16 without an application).
int scrollBarExtent();

}  // namespace dvx::ui
