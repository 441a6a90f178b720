/*
 * Keeps the table that maps a face key to its pair of painting functions, and holds the text
 * helpers those functions share. The table fills itself on the first look-up or registration by
 * calling each family's register function; a null or unknown key gets the plain box with its label
 * lines.
 */
#include "ui/canvas/face_painters.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <map>
#include <string>
#include <vector>

#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_presentation.h"
#include "model/node.h"
#include "ui/canvas/block_face.h"

namespace dvx::ui {
namespace {

// Tabs expanded to the next multiple of eight characters.
QString expandTabs(const QString& s) {
    QString out;
    int col = 0;
    for (QChar c : s) {
        if (c == '\t') {
            // A tab adds one to eight spaces: after "ab" the column is 2, so six are added and the
            // next character lands in column 8.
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

struct PainterTable {
    std::map<std::string, FacePainter> byKey;
    bool filled = false;
};

PainterTable& painterTable() {
    static PainterTable t;
    return t;
}

const PainterTable& filledTable() {
    PainterTable& t = painterTable();
    if (!t.filled) {
        // Set before the families register, because each registration comes back through
        // filledTable(); set afterwards, the calls would recurse without end.
        t.filled = true;
        registerLabelFaces();
        registerIconFaces();
        registerConsumerFaces();
        registerArithmeticFaces();
        registerLinearSystemFaces();
        registerTimeDelayFace();
    }
    return t;
}

const FacePainter kPlainFace{paintBoxFrame, paintLabelLines};

}  // namespace

void registerFacePainter(const char* key, const FacePainter& painter) {
    // Fills the table first, so that a painter registered from outside replaces a family's entry
    // instead of being overwritten by it later.
    filledTable();
    painterTable().byKey[key] = painter;
}

bool hasFacePainter(const char* key) {
    return key && filledTable().byKey.count(key) > 0;
}

const FacePainter& facePainter(const char* key) {
    const PainterTable& t = filledTable();
    if (!key) return kPlainFace;
    auto it = t.byKey.find(key);
    return it != t.byKey.end() ? it->second : kPlainFace;
}

const FacePainter& facePainterOf(const dvx::Node* block) {
    return facePainter(behaviorOf(block).face.painter);
}

void drawPolyline(QPainter& p, std::initializer_list<QPoint> pts) {
    std::vector<QPoint> v(pts);
    p.drawPolyline(v.data(), static_cast<int>(v.size()));
}

void drawTextAt(QPainter& p, int x, int y, const QString& s) {
    // drawText() takes the baseline, so the ascent is added to turn a top edge into one.
    p.drawText(x, y + p.fontMetrics().ascent(), s);
}

QStringList labelLines(const dvx::Node* block) {
    return expandTabs(blockLabel(block)).split('\n');
}

void paintBoxFrame(QPainter& p, const FaceBody& f) { p.drawRect(f.frame()); }

void paintLabelLines(QPainter& p, const FaceBody& f) {
    QStringList lines = labelLines(f.b);
    int lh = p.fontMetrics().height();
    // Two lines of height 12 in a body of 40 start at 8 and 20. Text taller than the body gives a
    // negative start and sticks out evenly at both ends.
    int y = (f.h - lh * static_cast<int>(lines.size())) / 2;
    for (const QString& l : lines) {
        drawTextAt(p, f.m.charWidth, y, l);
        y += lh;
    }
}

int scrollBarExtent() {
    if (qApp) return qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return 16;
}

}  // namespace dvx::ui
