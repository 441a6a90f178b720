// Pens, brushes and colours of the diagram: the four user colours with
// their system fallback, the colour palette, and the resources built from
// them (colour or monochrome, normal or wide pens).
#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <array>

namespace dvx::ui {

// The user colours, in their table order; the names are the settings keys.
enum class UserColour { WindowBackground = 0, PlotBackground = 1, Wires = 2, Text = 3 };
constexpr int kUserColourCount = 4;
const char* userColourName(UserColour c);

struct UserColourEntry {
    QColor stored;     // used when custom
    bool custom = false;
};

struct UserColours {
    std::array<UserColourEntry, kUserColourCount> entries;
    // The colour in effect: custom entries their stored colour, the others
    // the system colour they follow.
    QColor colour(UserColour c) const;
};

// The start-up colours: wires blue and text red (custom), both backgrounds
// following the system.
UserColours defaultUserColours();
// The stored colours (settings keys "window background", ..., hexadecimal);
// a key found makes its entry custom. Missing or unreadable keys keep the
// default.
UserColours loadUserColours();
void saveUserColour(UserColour c, const QColor& colour);
// The colours the program uses now (loaded at start-up, changed by the
// Colours dialog).
UserColours& currentUserColours();

// The 16 swatches of the colour dialog, in order.
const std::array<QColor, 16>& colourPalette();

// The system colour a user colour follows when not custom.
QColor systemColourFor(UserColour c);

struct DrawResources {
    bool colour = true;          // false: the monochrome entries
    bool wide = false;           // wide pens (Alt+F11)
    QColor windowBackground = Qt::white;
    QColor plotBackground = Qt::white;
    QColor wires = QColor(0, 0, 255);
    QColor text = QColor(255, 0, 0);

    QPen wirePen;                // 1 pixel "wires" (black)
    QPen vectorWirePen;          // thick pen width
    QPen erasePen;               // window background, 1 pixel
    QPen vectorErasePen;
    QPen rubberPen;              // magenta, xor
    QPen vectorRubberPen;
    QPen blackPen;               // faces
    QPen iconPen;                // blue (black)
    QBrush connectorBrush;       // white
    QBrush vectorConnectorBrush; // green
    QBrush controlConnectorBrush;// red: control connector, compound ports
    std::array<QBrush, 4> portBrushes;   // red, blue, green, magenta (black)
    std::array<QPen, 4> tracePens;       // plot traces
    QBrush faceBrush;            // white
    QBrush errorBrush;           // red
    QBrush markBrush;            // magenta
    QBrush compoundBrush;        // cyan
    QBrush lightBrush;           // light grey
};

// Builds every resource from the colours. `thickPenWidth` is the canvas's
// vector wire width; `wide` doubles the 1-pixel pens (at least 2 pixels)
// and the thick ones.
DrawResources buildResources(const UserColours& colours, bool colourDisplay, bool wide,
                             int thickPenWidth);

}  // namespace dvx::ui
