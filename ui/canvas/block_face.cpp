#include "ui/canvas/block_face.h"

#include <QFontMetrics>
#include <functional>
#include <QHash>
#include <QStyle>
#include <QApplication>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "blocks/linear_system.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "files/diagram_font.h"
#include "files/unknown_records.h"
#include "model/extensions.h"
#include "model/names.h"
#include "model/node.h"
#include "model/util/number_text.h"
#include "model/util/pool.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/face_painters.h"
#include "ui/canvas/paint_level.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

// The widest of `lines` in the diagram font at `dpiY`, remembering the widths of the
// texts measured last: a large diagram holds a few captions many times
// over ("1/S", "+"), and shaping a text costs more than sizing its block.
int widestDiagramLine(const QStringList& lines, int dpiY, const std::function<const QFontMetrics&()>& fm) {
    struct Widths {
        int dpiY = 0, sizeValue = 0;
        std::string face;
        QHash<QString, int> byText;
    };
    static Widths kept;
    const DiagramFont& df = diagramFont();
    if (kept.dpiY != dpiY || kept.sizeValue != df.sizeValue || kept.face != df.face || kept.byText.size() > 4096) {
        kept.dpiY = dpiY;
        kept.sizeValue = df.sizeValue;
        kept.face = df.face;
        kept.byText.clear();
    }
    int w = 0;
    for (const QString& l : lines) {
        auto it = kept.byText.constFind(l);
        if (it == kept.byText.constEnd()) it = kept.byText.insert(l, fm().horizontalAdvance(l));
        w = std::max(w, it.value());
    }
    return w;
}

// One column for each side that has connectors, however many there are. The control connector adds
// no width here; it counts only towards the rows in blockSizeRule.
int connectorColumns(const dvx::Node* b, const CanvasMetrics& m) {
    return (b->inputs.curSize > 0 ? m.connectorWidth() : 0) +
           (b->outputs.curSize > 0 ? m.connectorWidth() : 0);
}

// The compound's face: its picture or its caption, nothing while exploded,
// the compound colour when compounds are coloured.
bool isCompoundFace(const dvx::Node* b) { return behaviorOf(b).face.size == FaceSize::compound; }

CanvasMetrics& sizerMetricsRecord() {
    static CanvasMetrics m;
    return m;
}

// Reads the stored metrics on each call, so a later setSizerMetrics takes effect without
// installing the sizer again.
void canvasSizer(dvx::Node* block) { applyBlockSize(block, sizerMetricsRecord()); }

}  // namespace

QString floatToString(double v) { return QString::fromStdString(dvx::floatToString(v)); }

// Each coefficient is followed by a space, so {1, 0.5} gives "1 .5 ". No coefficients read as the
// constant 1, and from the eighth on they are replaced by dots.
QString polynomialText(const std::vector<double>& c) {
    if (c.empty()) return "1";
    QString out;
    std::size_t n = std::min<std::size_t>(c.size(), 7);
    for (std::size_t i = 0; i < n; ++i) out += floatToString(c[i]) + ' ';
    if (c.size() > 7) out += " ...";
    return out;
}

QString blockLabel(const dvx::Node* block) {
    return QString::fromStdString(caption(block));
}

TransferFunctionTexts transferFunctionTexts(const dvx::Node* block) {
    TransferFunctionTexts t;
    const LinearSystemRecord* r =
        behaviorOf(block).face.size == FaceSize::transferFunction ? linearSystemRecord(block) : nullptr;
    if (!r) {
        t.numerator = "0";
        t.denominator = "0";
        return t;
    }
    auto values = [](const DList& list) {
        return std::vector<double>(list.items, list.items + list.curSize);
    };
    t.gain = floatToString(r->gain);
    t.numerator = polynomialText(values(r->numerator));
    t.denominator = polynomialText(values(r->denominator));
    return t;
}

QImage blockPicture(const dvx::Node* block) {
    if (!isCompoundFace(block)) return {};
    const BlockFileExtras* extras = findBlockFileExtras(block);
    if (!extras || !extras->showsPicture || !extras->picture) return {};
    return pictureFromPackedDib(extras->picture, poolBlockSize(extras->picture));
}

QImage pictureFromPackedDib(const void* data, std::uint32_t size) {
    // Information header (40 bytes), colour table (a full table for 1, 4 and
    // 8 bits per pixel, as the picture loader packs it), pixels. A file
    // header is put in front so that the BMP reader takes it. Every length
    // is checked against `size`.
    constexpr std::uint32_t kInfoHeader = 40;
    // Must come before the header fields are copied, since they are read from the first 40 bytes.
    if (!data || size < kInfoHeader) return {};
    const auto* dib = static_cast<const unsigned char*>(data);
    std::uint32_t headerSize = 0;
    std::int32_t w = 0, h = 0;
    std::uint16_t bits = 0;
    // The fields are copied out rather than read through a cast pointer, so the data needs no
    // particular alignment.
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(&w, dib + 4, 4);
    std::memcpy(&h, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    if (headerSize != kInfoHeader) return {};
    // A negative height is valid and means that the rows run from top to bottom. The limits also
    // keep the later size sums well inside their types.
    if (w <= 0 || w > 4096 || h == 0 || h < -4096 || h > 4096) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    std::uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    // Rows are padded to whole 4-byte units: 5 pixels at 8 bits are 40 bits, (40 + 31) / 32 = 2
    // units, so 8 bytes.
    std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bits + 31) / 32) * 4;
    std::uint64_t pixels = stride * static_cast<std::uint64_t>(h < 0 ? -h : h);
    std::uint64_t total = kInfoHeader + colours * 4ull + pixels;
    if (total > size) return {};
    QByteArray file;
    file.append("BM", 2);
    // The pixels start after both headers and the colour table: at 8 bits per pixel that is 14 +
    // 40 + 256 * 4 = 1078.
    std::uint32_t fileSize = static_cast<std::uint32_t>(14 + total), zero = 0,
                  offset = 14 + kInfoHeader + colours * 4;
    file.append(reinterpret_cast<const char*>(&fileSize), 4);
    file.append(reinterpret_cast<const char*>(&zero), 4);
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file.append(reinterpret_cast<const char*>(dib), static_cast<int>(total));
    QImage img;
    // If the reader refuses the data the image is null, which callers treat as no picture.
    img.loadFromData(file, "BMP");
    return img;
}

BlockSizeRule blockSizeRule(const dvx::Node* b, const CanvasMetrics& m) {
    // Measured only for the kinds whose size follows a text: making the
    // font's metrics costs more than sizing most blocks.
    std::optional<QFontMetrics> measured;
    auto fm = [&]() -> const QFontMetrics& {
        if (!measured) measured.emplace(diagramQFont(m.dpiY));
        return *measured;
    };
    const int cw = m.charWidth, ch = m.charHeight;
    const int c = connectorColumns(b, m);
    int inputsSlots = b->inputs.curSize + (b->control ? 1 : 0);
    int rows = std::max(std::max(inputsSlots, static_cast<int>(b->outputs.curSize)) * ch, ch);
    bool hp = viewSettings().has(kPrefHighPrecisionDisplay);
    switch (behaviorOf(b).face.size) {
    case FaceSize::display:
        return {QSize(c + 176, 9 * ch), false};
    case FaceSize::comment:
        return {QSize(c + 176, 5 * ch / 2), false};
    case FaceSize::wirePositioner:
        return {QSize(c + cw, rows), true};
    case FaceSize::junction:
        return {QSize(c + m.aspect(b->inputs.curSize * ch), rows), true};
    case FaceSize::numberField:
    case FaceSize::slider: {
        int w = c + 2 * cw + fm().horizontalAdvance(hp ? "-0.8888888888888E+008" : "-8.8888E+008");
        int h = rows;
        if (behaviorOf(b).face.size == FaceSize::slider) {
            int bar = scrollBarExtent();
            h = std::max(bar + ch / 2, 2 * bar);
        }
        return {QSize(w, h), true};
    }
    case FaceSize::transferFunction: {
        TransferFunctionTexts t = transferFunctionTexts(b);
        int w = c + fm().horizontalAdvance(t.gain) + cw / 2 + 2 * cw +
                std::max(fm().horizontalAdvance(t.numerator), fm().horizontalAdvance(t.denominator));
        return {QSize(w, 2 * ch), true};
    }
    case FaceSize::stateSpace:
        return {QSize(c + 2 * cw + fm().horizontalAdvance("A|B"), std::max(rows, 2 * ch)), true};
    case FaceSize::icon:
        return {QSize(c + m.aspect(3 * ch / 2), rows), true};
    case FaceSize::wireLabel: {
        QStringList lines = labelLines(b);
        return {QSize(c + 2 * cw + widestDiagramLine(lines, m.dpiY, fm),
                      std::max(ch, static_cast<int>(lines.size()) * fm().height())),
                true};
    }
    case FaceSize::compound: {
        QImage pic = blockPicture(b);
        const BlockFileExtras* extras = findBlockFileExtras(b);
        if (!pic.isNull() && extras) {
            int rcw = extras->pictureCell[0] > 0 ? extras->pictureCell[0] : cw;
            int rch = extras->pictureCell[1] > 0 ? extras->pictureCell[1] : ch / 2;
            return {QSize(c + pic.width() * cw / rcw, pic.height() * (ch / 2) / rch), true};
        }
        QStringList lines = labelLines(b);
        return {QSize(c + 2 * cw + widestDiagramLine(lines, m.dpiY, fm),
                      std::max(rows, static_cast<int>(lines.size()) * fm().height())),
                !(b->flags & kNodeExploded)};
    }
    case FaceSize::label:
    case FaceSize::unset:
        break;
    }
    QStringList lines = labelLines(b);
    return {QSize(c + 2 * cw + widestDiagramLine(lines, m.dpiY, fm), rows), true};
}

// Returns true only when the rectangle was changed. A block whose width or height is not positive
// gets the rule's size even if that size is not binding, so a new plot starts at nine rows and
// later keeps what it was given.
bool applyBlockSize(dvx::Node* b, const CanvasMetrics& m) {
    BlockSizeRule rule = blockSizeRule(b, m);
    QRect r = blockRect(b);
    bool hasSize = r.width() > 0 && r.height() > 0;
    if (!rule.fixed && hasSize) return false;
    if (hasSize && r.size() == rule.size) return false;
    // Moves the right and bottom edges only; the top left corner stays in place.
    r.setSize(rule.size);
    setBlockRect(b, r);
    return true;
}

// Until this is called the installed sizer works with default-constructed metrics. Blocks that
// already have a size are not resized here.
void setSizerMetrics(const CanvasMetrics& m) { sizerMetricsRecord() = m; }
const CanvasMetrics& sizerMetrics() { return sizerMetricsRecord(); }

void installBlockSizer() { setBlockSizer(&canvasSizer); }

// The result is relative to the block's own top left corner, not to the diagram. Rotation swaps
// the sides on which inputs and outputs sit. A block 80 wide with connectors 8 wide on both sides
// has a body from 8 with width 64.
QRect bodyRect(const dvx::Node* b, const CanvasMetrics& m) {
    QRect r = blockRect(b);
    bool rotated = b->flags & kNodeRotated;
    bool left = rotated ? b->outputs.curSize > 0 : b->inputs.curSize > 0;
    bool right = rotated ? b->inputs.curSize > 0 : b->outputs.curSize > 0;
    int l = left ? m.connectorWidth() : 0;
    int w = r.width() - l - (right ? m.connectorWidth() : 0);
    // A block narrower than its connector columns gets an empty body instead of a negative width.
    return QRect(l, 0, std::max(w, 0), r.height());
}

namespace {

// The body's fill: red for a block in error, the mark colour, the compound
// colour when compounds are coloured, else the face colour.
QBrush faceFill(const dvx::Node* b, const DrawResources& r) {
    if (b->flags & kNodeHighlighted) return r.errorBrush;
    if (b->flags2 & 0x08) return r.markBrush;
    if (viewSettings().has(kPrefColorCompoundBlocks) && isCompoundFace(b)) return r.compoundBrush;
    return r.faceBrush;
}

// A compound's picture stands for its whole face: white turns red for a
// block in error, and a selected block is drawn inverted.
void paintPicture(QPainter& p, const FaceBody& f, const QImage& pic) {
    QImage img = pic.convertToFormat(QImage::Format_RGB32);
    if (f.b->flags & kNodeHighlighted) {
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xffffff) == 0xffffff) line[x] = qRgb(255, 0, 0);
        }
    }
    if ((f.b->flags & kNodeSelected) && f.o.selectionMarks) img.invertPixels();
    p.drawImage(QRect(0, 0, f.w, f.h), img);
}

// A selected block is drawn inverted (a comment shows its selection by its
// frame alone).
void markSelection(QPainter& p, const FaceBody& f, const FacePainter& painter) {
    if (!(f.b->flags & kNodeSelected) || !f.o.selectionMarks || !painter.invertsWhenSelected) return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(0, 0, f.w, f.h), Qt::white);
}

}  // namespace

// The body in the diagram font, its fill; then a picture in place of the
// whole face, or the frame, the contents and the selection mark of the
// painter the block's record names.
void paintBlockFace(QPainter& p, const dvx::Node* b, const PaintOptions& o) {
    if (isCompoundFace(b) && (b->flags & kNodeExploded)) return;
    const QRect body = bodyRect(b, o.metrics);
    const FaceBody f{b, body.width(), body.height(), o.metrics, o.resources, o};
    p.save();
    p.translate(body.topLeft());
    p.setClipRect(QRect(0, 0, f.w, f.h).adjusted(-1, -1, 1, 1));
    p.setFont(diagramQFont(f.m.dpiY));
    p.setPen(f.r.blackPen);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setBrush(faceFill(b, f.r));
    const QImage pic = blockPicture(b);
    if (!pic.isNull()) {
        paintPicture(p, f, pic);
    } else {
        // The record's painter: its frame with the fill brush and the
        // black pen, then its contents with the text pen.
        const FacePainter& painter = facePainterOf(b);
        if (painter.frame) painter.frame(p, f);
        p.setPen(QPen(f.r.text));
        if (painter.contents) painter.contents(p, f);
        markSelection(p, f, painter);
    }
    p.restore();
}

}  // namespace dvx::ui
