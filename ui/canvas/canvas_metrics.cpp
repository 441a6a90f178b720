/*
 * Turns a stored font size and face into a QFont sized in pixels, and measures from it the
 * even-sized character cell that the canvas metrics are built on. Everything that needs a font
 * goes through fontFor, which registers the face substitutes and keeps a small cache. diagramQFont
 * and measureMetrics take size and face from the core's font record, while measureMetricsFor and
 * measureDiagramFont work only from their arguments.
 */
#include "ui/canvas/canvas_metrics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/diagram_font.h"

namespace dvx::ui {
namespace {

// The faces of old diagrams and their metric-compatible stand-ins on Linux.
void installFaceSubstitutes() {
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Helvetica", "Liberation Sans");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont::insertSubstitution("System", "Liberation Sans");
    QFont::insertSubstitution("Modern", "Liberation Mono");
}

}  // namespace

QFont diagramQFont(int dpiY, double scale) {
    const DiagramFont& df = diagramFont();
    return fontFor(df.sizeValue, df.face, dpiY, scale);
}

QFont fontFor(int sizeValue, const std::string& face, int dpiY, double scale) {
    installFaceSubstitutes();
    // The face here is only a reference to the caller's string, so it must not outlive the call;
    // the cache entry below keeps its own copy.
    struct {
        int sizeValue;
        const std::string& face;
    } df{sizeValue, face};
    // One cached font per request (screen, printer, superscript).
    struct Cached {
        int dpi;
        double scale;
        int size;
        std::string face;
        QFont font;
    };
    static std::vector<Cached> cache;
    for (const Cached& c : cache)
        if (c.dpi == dpiY && c.scale == scale && c.size == df.sizeValue && c.face == df.face) return c.font;
    // The whole cache is dropped once it holds 17 entries and another request misses. Callers
    // receive QFont by value, so clearing does not affect fonts already handed out.
    if (cache.size() > 16) cache.clear();
    QFont font;
    if (df.face == "System") {
        // The fixed preset: a 14-pixel cell, normal weight, sans serif.
        font = QFont("System");
        font.setStyleHint(QFont::SansSerif);
        int cell = static_cast<int>(std::lround(14 * scale));
        font.setPixelSize(cell > 1 ? cell : 1);
        QFontMetrics fm(font);
        // Shrinks in proportion when the face comes out taller than the cell: a cell of 14 with a
        // measured height of 16 gives 14 * 14 / 16 = 12 pixels.
        if (fm.height() > cell && fm.height() > 0)
            font.setPixelSize(std::max(1, cell * cell / fm.height()));
    } else {
        font = QFont(QString::fromStdString(df.face));
        font.setStyleHint(QFont::Serif);
        int points = std::abs(df.sizeValue);
        if (points == 0) points = 10;
        // A point is 1/72 inch, so size 10 at 96 pixels per inch and scale 1 gives 13.33, rounded
        // to 13 pixels.
        int pixels = static_cast<int>(std::lround(points * scale * dpiY / 72.0));
        if (pixels < 1) pixels = 1;
        font.setPixelSize(pixels);
        if (df.sizeValue > 0) {
            // A positive size asks for the cell height (ascent + descent).
            QFontMetrics fm(font);
            if (fm.height() > pixels && fm.height() > 0)
                font.setPixelSize(std::max(1, pixels * pixels / fm.height()));
        }
    }
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferDefault);
    cache.push_back({dpiY, scale, df.sizeValue, df.face, font});
    return font;
}

void drawVerticalText(QPainter& p, QPoint at, const QString& text) {
    p.save();
    // Moving the origin to the point before turning makes it the baseline start, and the text can
    // then be drawn at 0, 0.
    p.translate(at);
    p.rotate(-90);
    p.drawText(0, 0, text);
    p.restore();
}

CanvasMetrics measureMetrics(int dpiX, int dpiY) {
    const DiagramFont& df = diagramFont();
    return measureMetricsFor(df.sizeValue, df.face, dpiX, dpiY);
}

CanvasMetrics measureMetricsFor(int sizeValue, const std::string& face, int dpiX, int dpiY) {
    CanvasMetrics m;
    m.dpiX = dpiX > 0 ? dpiX : 96;
    m.dpiY = dpiY > 0 ? dpiY : 96;
    QFontMetrics fm(fontFor(sizeValue, face, m.dpiY));
    // The floor of 2 keeps both snapping steps at 1 or more, since snapY is half of charHeight. An
    // average width of 7 becomes 8.
    m.charWidth = std::max(2, roundUpEven(fm.averageCharWidth()));
    m.charHeight = std::max(2, roundUpEven(fm.height() + fm.leading()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m.screenWidth = screen->geometry().width();
        m.screenHeight = screen->geometry().height();
    }
    return m;
}

bool measureDiagramFont(int sizeValue, const std::string& face, int* charWidth, int* charHeight) {
    // Called while the core's font record is being set: the record itself
    // is not read here.
    int dpi = 96;
    // The vertical resolution serves for both directions, because the cell is measured from a font
    // sized by dpiY alone; without a screen it stays at 96.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    CanvasMetrics m = measureMetricsFor(sizeValue, face, dpi, dpi);
    if (charWidth) *charWidth = m.charWidth;
    if (charHeight) *charHeight = m.charHeight;
    return true;
}

void installFontMeasurer() {
    // The installed view measures (View::measureFont); measure again now.
    setDiagramFont(diagramFont().sizeValue, diagramFont().face);
}

}  // namespace dvx::ui
