// The diagram font and the metrics that follow from it.
//
// Every user-interface size is expressed in `charWidth` and `charHeight`;
// the grid of diagram files follows them too: x in units of charWidth, y in
// units of charHeight / 2. The view measures the real font
// (View::measureFont); the headless view does not, and the metrics are then
// computed from the size alone at 96 pixels per inch, so they are the same
// on every machine.
#pragma once

#include <string>

#include "files/settings_keys.h"   // kDefaultFontFace, kDefaultFontSize, kFontMaxChars

namespace dvx {

constexpr int kFontFaceCapacity = kFontMaxChars;

struct DiagramFont {
    // Stored size in points: -p asks for a character height of p points,
    // +p for a cell height of p points.
    int sizeValue = kDefaultFontSize;
    std::string face = kDefaultFontFace;
    int charWidth = 6;
    int charHeight = 16;
};

DiagramFont& diagramFont();

// Sets size and face and recomputes the metrics.
void setDiagramFont(int sizeValue, const std::string& face);

inline int gridCellWidth() { return diagramFont().charWidth; }
inline int gridCellHeight() { return diagramFont().charHeight / 2; }

// Defaults again, measured by the installed view.
void resetDiagramFont();

}  // namespace dvx
