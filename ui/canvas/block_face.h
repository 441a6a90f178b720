// Block sizes and faces: how big each kind of block is and what it draws
// inside its body. The same drawing serves the screen, printing and the
// picture copy.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "ui/canvas/canvas_metrics.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

struct PaintOptions;

// The size rule of the block's kind (width, height) and whether it is
// imposed (fixed) or only set for a new block.
struct BlockSizeRule {
    QSize size;
    bool fixed = true;
};
BlockSizeRule blockSizeRule(const dvx::Node* block, const CanvasMetrics& m);

// Applies the rule: a fixed size whenever it differs, a free one only for a
// block without a size. A maximized display block is left alone. Returns
// true when the rectangle changed.
bool applyBlockSize(dvx::Node* block, const CanvasMetrics& m);

// Makes the core's sizeBlock use the canvas rule with the current metrics.
void installBlockSizer();
// The metrics the installed sizer uses (the view keeps them current).
void setSizerMetrics(const CanvasMetrics& m);
const CanvasMetrics& sizerMetrics();

// The body: the block rectangle less a connector column on each side that
// carries connectors, relative to the block's top-left corner.
QRect bodyRect(const dvx::Node* block, const CanvasMetrics& m);

// Number text of faces: dvx::floatToString (model/util/number_text.h:
// "-.5", ".25", "0").
QString floatToString(double v);
// A polynomial's text: each coefficient and a blank; first 7 then " ..."
// when longer; "1" for none.
QString polynomialText(const std::vector<double>& coefficients);

// The label text of the block (its caption).
QString blockLabel(const dvx::Node* block);

// Transfer-function texts (gain, numerator, denominator) from the block's
// linear system record; a block without its record shows "0" over "0".
struct TransferFunctionTexts {
    QString gain, numerator, denominator;
};
TransferFunctionTexts transferFunctionTexts(const dvx::Node* block);

// The picture a compound, DLL or DDE block shows (null image when none).
QImage blockPicture(const dvx::Node* block);
// A packed device-independent bitmap of `size` bytes as an image; a null
// image when its header does not fit or describe a picture.
QImage pictureFromPackedDib(const void* data, std::uint32_t size);

// Paints the face of `block` with the painter's origin at the block's
// top-left corner. On a single surface (printer, picture) selection marks
// are left out.
void paintBlockFace(QPainter& p, const dvx::Node* block, const PaintOptions& o);

}  // namespace dvx::ui
