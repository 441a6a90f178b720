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
#include "model/catalogue/block_type.h"
#include "files/diagram_font.h"
#include "files/unknown_records.h"
#include "model/extensions.h"
#include "model/names.h"
#include "model/node.h"
#include "model/util/number_text.h"
#include "model/util/pool.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/paint_level.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {
namespace {

bool isIconKind(int kind) {
    switch (kind) {
    case kKindRamp: case kKindStep: case kKindSinusoid: case kKindParabola: case kKindNoise:
    case kKindGaussian: case kKindPulseTrain: case kKindDeadband: case kKindLimit:
    case kKindQuantize: case kKindRelay:
        return true;
    default:
        return false;
    }
}

// Tabs expanded to the next multiple of eight characters.
QString expandTabs(const QString& s) {
    QString out;
    int col = 0;
    for (QChar c : s) {
        if (c == '\t') {
            int n = 8 - col % 8;
            out += QString(n, ' ');
            col += n;
        } else {
            out += c;
            col = c == '\n' ? 0 : col + 1;
        }
    }
    return out;
}

QStringList labelLines(const dvx::Node* block) {
    return expandTabs(blockLabel(block)).split('\n');
}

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

int scrollBarExtent() {
    if (qApp) return qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return 16;
}

int connectorColumns(const dvx::Node* b, const CanvasMetrics& m) {
    return (b->inputs.curSize > 0 ? m.connectorWidth() : 0) +
           (b->outputs.curSize > 0 ? m.connectorWidth() : 0);
}

CanvasMetrics& sizerMetricsRecord() {
    static CanvasMetrics m;
    return m;
}

void canvasSizer(dvx::Node* block) { applyBlockSize(block, sizerMetricsRecord()); }

}  // namespace

QString floatToString(double v) { return QString::fromStdString(dvx::floatToString(v)); }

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
    const LinearSystemRecord* r = block->kind == kKindTransferFunction ? linearSystemRecord(block) : nullptr;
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
    if (block->kind != kKindCompound) return {};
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
    if (!data || size < kInfoHeader) return {};
    const auto* dib = static_cast<const unsigned char*>(data);
    std::uint32_t headerSize = 0;
    std::int32_t w = 0, h = 0;
    std::uint16_t bits = 0;
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(&w, dib + 4, 4);
    std::memcpy(&h, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    if (headerSize != kInfoHeader) return {};
    if (w <= 0 || w > 4096 || h == 0 || h < -4096 || h > 4096) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    std::uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bits + 31) / 32) * 4;
    std::uint64_t pixels = stride * static_cast<std::uint64_t>(h < 0 ? -h : h);
    std::uint64_t total = kInfoHeader + colours * 4ull + pixels;
    if (total > size) return {};
    QByteArray file;
    file.append("BM", 2);
    std::uint32_t fileSize = static_cast<std::uint32_t>(14 + total), zero = 0,
                  offset = 14 + kInfoHeader + colours * 4;
    file.append(reinterpret_cast<const char*>(&fileSize), 4);
    file.append(reinterpret_cast<const char*>(&zero), 4);
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file.append(reinterpret_cast<const char*>(dib), static_cast<int>(total));
    QImage img;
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
    switch (b->kind) {
    case kKindPlot:
    case kKindStripChart:
    case kKindMeter:
        return {QSize(c + 176, 9 * ch), false};
    case kKindComment:
        return {QSize(c + 176, 5 * ch / 2), false};
    case kKindWirePositioner:
        return {QSize(c + cw, rows), true};
    case kKindSummingJunction:
    case kKindLight:
        return {QSize(c + m.aspect(b->inputs.curSize * ch), rows), true};
    case kKindDisplay:
    case kKindSlider: {
        int w = c + 2 * cw + fm().horizontalAdvance(hp ? "-0.8888888888888E+008" : "-8.8888E+008");
        int h = rows;
        if (b->kind == kKindSlider) {
            int bar = scrollBarExtent();
            h = std::max(bar + ch / 2, 2 * bar);
        }
        return {QSize(w, h), true};
    }
    case kKindTransferFunction: {
        TransferFunctionTexts t = transferFunctionTexts(b);
        int w = c + fm().horizontalAdvance(t.gain) + cw / 2 + 2 * cw +
                std::max(fm().horizontalAdvance(t.numerator), fm().horizontalAdvance(t.denominator));
        return {QSize(w, 2 * ch), true};
    }
    case kKindStateSpace:
        return {QSize(c + 2 * cw + fm().horizontalAdvance("A|B"), std::max(rows, 2 * ch)), true};
    case kKindWireLabel: {
        QStringList lines = labelLines(b);
        return {QSize(c + 2 * cw + widestDiagramLine(lines, m.dpiY, fm),
                      std::max(ch, static_cast<int>(lines.size()) * fm().height())),
                true};
    }
    case kKindCompound: {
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
    default:
        break;
    }
    if (isIconKind(b->kind)) return {QSize(c + m.aspect(3 * ch / 2), rows), true};
    QStringList lines = labelLines(b);
    return {QSize(c + 2 * cw + widestDiagramLine(lines, m.dpiY, fm), rows), true};
}

bool applyBlockSize(dvx::Node* b, const CanvasMetrics& m) {
    BlockSizeRule rule = blockSizeRule(b, m);
    QRect r = blockRect(b);
    bool hasSize = r.width() > 0 && r.height() > 0;
    if (!rule.fixed && hasSize) return false;
    if (hasSize && r.size() == rule.size) return false;
    r.setSize(rule.size);
    setBlockRect(b, r);
    return true;
}

void setSizerMetrics(const CanvasMetrics& m) { sizerMetricsRecord() = m; }
const CanvasMetrics& sizerMetrics() { return sizerMetricsRecord(); }

void installBlockSizer() { setBlockSizer(&canvasSizer); }

QRect bodyRect(const dvx::Node* b, const CanvasMetrics& m) {
    QRect r = blockRect(b);
    bool rotated = b->flags & kNodeRotated;
    bool left = rotated ? b->outputs.curSize > 0 : b->inputs.curSize > 0;
    bool right = rotated ? b->inputs.curSize > 0 : b->outputs.curSize > 0;
    int l = left ? m.connectorWidth() : 0;
    int w = r.width() - l - (right ? m.connectorWidth() : 0);
    return QRect(l, 0, std::max(w, 0), r.height());
}

namespace {

void drawPolyline(QPainter& p, std::initializer_list<QPoint> pts) {
    std::vector<QPoint> v(pts);
    p.drawPolyline(v.data(), static_cast<int>(v.size()));
}

void paintIcon(QPainter& p, int kind, int w, int h, int m) {
    int b = h - m - 1;
    switch (kind) {
    case kKindRamp: drawPolyline(p, {{m, b}, {w / 2, b}, {w - m, m}}); break;
    case kKindStep: drawPolyline(p, {{m, b}, {w / 3, b}, {w / 3, m}, {w - m, m}}); break;
    case kKindSinusoid:
        p.drawArc(QRect(QPoint(m, m), QPoint(w / 2, b)), 0, 180 * 16);
        p.drawArc(QRect(QPoint(w / 2 - 1, m), QPoint(w - m, b)), 180 * 16, 180 * 16);
        break;
    case kKindParabola: {
        QRect e(QPoint(m, -2 * h), QPoint(w - m, h - m));
        // The lower arc from (m, m) to (w - m, m).
        double cx = e.center().x(), cy = e.center().y();
        double rx = e.width() / 2.0, ry = e.height() / 2.0;
        auto angle = [&](double x, double y) {
            return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / M_PI;
        };
        // Counter-clockwise from the left radial to the right one: the
        // part of the ellipse below its centre, inside the body.
        double a0 = angle(m, m), a1 = angle(w - m, m);
        double start = a0, span = a1 - a0;
        if (span < 0) span += 360;
        p.drawArc(e, static_cast<int>(start * 16), static_cast<int>(span * 16));
        break;
    }
    case kKindNoise: {
        static const double n[11] = {0.5, 0.11, 0.93, 0.8, 0.05, 0.6, 0.3, 0.8, 0.6, 0.75, 0.2};
        QPoint pts[11];
        for (int i = 0; i < 11; ++i)
            pts[i] = QPoint(m + i * (w - 2 * m) / 10, static_cast<int>(h * n[i]));
        p.drawPolyline(pts, 11);
        break;
    }
    case kKindGaussian: {
        static const double g[11] = {0.03, 0.04, 0.07, 0.17, 0.38, 0.43, 0.37, 0.18, 0.08, 0.04, 0.03};
        QPoint pts[11];
        for (int i = 0; i < 11; ++i)
            pts[i] = QPoint(m + i * (w - 2 * m) / 10, static_cast<int>((h - m - 1) * (1 - g[i])));
        p.drawPolyline(pts, 11);
        break;
    }
    case kKindPulseTrain: {
        std::vector<QPoint> v{{m, b}};
        int q = w / 4;
        for (int i = 1; i <= 3; ++i) {
            v.push_back({i * q - 2, b});
            v.push_back({i * q, m});
            v.push_back({i * q + 2, b});
        }
        v.push_back({w - m, b});
        p.drawPolyline(v.data(), static_cast<int>(v.size()));
        break;
    }
    case kKindDeadband: drawPolyline(p, {{m, b}, {w / 3, h / 2}, {2 * w / 3, h / 2}, {w - m, m}}); break;
    case kKindLimit: drawPolyline(p, {{m, b}, {w / 3, b}, {2 * w / 3, m}, {w - m, m}}); break;
    case kKindQuantize: {
        std::vector<QPoint> v{{m, b}};
        int tread = (w - 2 * m) / 4, riser = (b - m) / 3;
        int x = m, y = b;
        for (int i = 0; i < 4; ++i) {
            x += tread;
            v.push_back({x, y});
            if (i < 3) {
                y -= riser;
                v.push_back({x, y});
            }
        }
        p.drawPolyline(v.data(), static_cast<int>(v.size()));
        break;
    }
    case kKindRelay: drawPolyline(p, {{m, b}, {w / 2, b}, {w / 2, m}, {w - m, m}}); break;
    default: break;
    }
}

void drawTextAt(QPainter& p, int x, int y, const QString& s) {
    p.drawText(x, y + p.fontMetrics().ascent(), s);
}

// The body a face is painted in (the painter's origin at its top left) and
// what it is painted with.
struct Face {
    const dvx::Node* b;
    int w, h;
    const CanvasMetrics& m;
    const DrawResources& r;
    const PaintOptions& o;
    QRect frame() const { return QRect(0, 0, w - 1, h - 1); }
};

// The body's fill: red for a block in error, the mark colour, the compound
// colour when compounds are coloured, else the face colour.
QBrush faceFill(const dvx::Node* b, const DrawResources& r) {
    if (b->flags & kNodeHighlighted) return r.errorBrush;
    if (b->flags2 & 0x08) return r.markBrush;
    if (viewSettings().has(kPrefColorCompoundBlocks) && b->kind == kKindCompound) return r.compoundBrush;
    return r.faceBrush;
}

// A compound's picture stands for its whole face: white turns red for a
// block in error, and a selected block is drawn inverted.
void paintPicture(QPainter& p, const Face& f, const QImage& pic) {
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

// The frame of the face, by kind (the displays draw theirs on one surface
// only, where no window of their own shows them).
void paintFrame(QPainter& p, const Face& f) {
    const QRect frame = f.frame();
    switch (f.b->kind) {
    case kKindPlot:
    case kKindStripChart:
    case kKindMeter:
        if (f.o.singleSurface) {
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(-1, -1, f.w + 1, f.h + 1));
            if (const DisplayFacePainter& paint = displayFacePainter()) {
                p.save();
                paint(p, f.b, QRect(0, 0, f.w, f.h), f.o);
                p.restore();
            }
        }
        break;
    case kKindSummingJunction:
        break;
    case kKindWireLabel:
    case kKindDate:
        if (viewSettings().has(kPrefBoxWireLabels))
            p.drawRoundedRect(frame, f.m.charWidth / 2, f.m.charHeight / 2, Qt::AbsoluteSize);
        break;
    case kKindWirePositioner:
        p.drawLine(0, f.h / 2, f.w, f.h / 2);
        break;
    case kKindLight:
        p.setBrush(f.r.lightBrush);
        p.drawRect(frame);
        break;
    case kKindComment:
        if (f.o.singleSurface) {
            p.setBrush(Qt::NoBrush);
            QRect box = frame.adjusted(-f.m.charWidth / 2, -f.m.charHeight / 4, f.m.charWidth / 2, f.m.charHeight / 4);
            p.drawRoundedRect(box, 2 * f.m.charWidth, f.m.charHeight, Qt::AbsoluteSize);
            p.setPen(QPen(f.r.text));
            p.drawText(frame, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                       QString::fromUtf8(f.b->name ? f.b->name : ""));
        }
        break;
    default:
        p.drawRect(frame);
        break;
    }
}

void paintTimeDelay(QPainter& p, const Face& f) {
    int y = f.h / 2 - f.m.charHeight / 2;
    drawTextAt(p, f.m.charWidth, y, "e");
    int x = f.m.charWidth + p.fontMetrics().horizontalAdvance("e");
    p.setFont(diagramQFont(f.m.dpiY, 0.75));
    drawTextAt(p, x, y - f.m.charHeight / 4, "-sTd");
}

// A tick per input, the output line, and a sigma in a circle drawn in a
// 1000 x 1000 square.
void paintSummingJunction(QPainter& p, const Face& f) {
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

// Blue below the low limit, red above the high one, green between.
void paintLight(QPainter& p, const Face& f) {
    const dvx::Node* b = f.b;
    double v = b->params ? b->params[0] : 0, lo = b->params ? b->params[1] : 0, hi = b->params ? b->params[2] : 1;
    QColor c = v < lo ? QColor(0, 0, 255) : v > hi ? QColor(255, 0, 0) : QColor(0, 255, 0);
    if (!f.r.colour) c = Qt::black;
    p.setPen(QPen(c));
    p.setBrush(c);
    p.drawEllipse(QRect(4, 4, f.w - 9, f.h - 9));
}

// The gain, then numerator over denominator with the fraction line.
void paintTransferFunction(QPainter& p, const Face& f) {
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

void paintStateSpace(QPainter& p, const Face& f) {
    drawTextAt(p, f.m.charWidth, f.h / 4 - f.m.charHeight / 2, "A B");
    drawTextAt(p, f.m.charWidth, 3 * f.h / 4 - f.m.charHeight / 2, "C D");
    p.setPen(f.r.blackPen);
    p.drawLine(0, f.h / 2, f.w, f.h / 2);
    p.drawLine(f.w / 2, 0, f.w / 2, f.h);
}

void paintSlider(QPainter& p, const Face& f) {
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

// Every other block: its icon, or its label's lines centred.
void paintIconOrLabel(QPainter& p, const Face& f) {
    if (isIconKind(f.b->kind)) {
        p.setPen(f.r.iconPen);
        p.setBrush(Qt::NoBrush);
        paintIcon(p, f.b->kind, f.w, f.h, f.m.charHeight / 5);
        return;
    }
    QStringList lines = labelLines(f.b);
    int lh = p.fontMetrics().height();
    int y = (f.h - lh * static_cast<int>(lines.size())) / 2;
    for (const QString& l : lines) {
        drawTextAt(p, f.m.charWidth, y, l);
        y += lh;
    }
}

// What the face shows inside its frame, by kind.
void paintContents(QPainter& p, const Face& f) {
    p.setPen(QPen(f.r.text));
    switch (f.b->kind) {
    case kKindPlot:
    case kKindStripChart:
    case kKindMeter:
    case kKindComment:
    case kKindWirePositioner: break;
    case kKindTimeDelay: paintTimeDelay(p, f); break;
    case kKindSummingJunction: paintSummingJunction(p, f); break;
    case kKindLight: paintLight(p, f); break;
    case kKindTransferFunction: paintTransferFunction(p, f); break;
    case kKindStateSpace: paintStateSpace(p, f); break;
    case kKindSlider: paintSlider(p, f); break;
    default: paintIconOrLabel(p, f); break;
    }
}

// A selected block is drawn inverted (a comment shows its selection by its
// frame alone).
void markSelection(QPainter& p, const Face& f) {
    if (!(f.b->flags & kNodeSelected) || !f.o.selectionMarks || f.b->kind == kKindComment) return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(0, 0, f.w, f.h), Qt::white);
}

}  // namespace

// The body in the diagram font, its fill; then a picture in place of the
// whole face, or the frame, the contents and the selection mark.
void paintBlockFace(QPainter& p, const dvx::Node* b, const PaintOptions& o) {
    if (b->kind == kKindCompound && (b->flags & kNodeExploded)) return;
    const QRect body = bodyRect(b, o.metrics);
    const Face f{b, body.width(), body.height(), o.metrics, o.resources, o};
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
        paintFrame(p, f);
        paintContents(p, f);
        markSelection(p, f);
    }
    p.restore();
}

}  // namespace dvx::ui
