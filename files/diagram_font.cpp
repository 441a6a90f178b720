#include "files/diagram_font.h"

#include <cstdlib>

#include "model/util/view.h"

namespace dvx {

namespace {

int roundUpEven(int v) { return (v + 1) & ~1; }

// Headless metrics at 96 pixels per inch: the size in pixels, a quarter of
// internal leading when the size is a character height, an average width of
// four tenths of the height.
void headlessMetrics(DiagramFont& font) {
    int points = std::abs(font.sizeValue);
    if (points == 0) points = 10;
    int pixels = (points * 96 + 36) / 72;
    int cell = font.sizeValue < 0 ? pixels + pixels / 4 : pixels;
    font.charHeight = roundUpEven(cell < 2 ? 2 : cell);
    int width = (pixels * 4 + 5) / 10;
    font.charWidth = roundUpEven(width < 2 ? 2 : width);
}

void recompute(DiagramFont& font) {
    if (!view().measureFont(font.sizeValue, font.face, &font.charWidth, &font.charHeight))
        headlessMetrics(font);
    if (font.charWidth < 1) font.charWidth = 2;
    if (font.charHeight < 2) font.charHeight = 2;
}

}  // namespace

DiagramFont& diagramFont() {
    static DiagramFont font = [] {
        DiagramFont f;
        recompute(f);
        return f;
    }();
    return font;
}

void setDiagramFont(int sizeValue, const std::string& face) {
    DiagramFont& font = diagramFont();
    font.sizeValue = sizeValue;
    font.face = face.substr(0, kFontFaceCapacity);
    recompute(font);
}

void resetDiagramFont() {
    DiagramFont& font = diagramFont();
    font = DiagramFont{};
    recompute(font);
}

}  // namespace dvx
