/*
 * Turns the four user colours into the pens and brushes used for painting. A colour is either
 * custom, with its own stored value, or follows the system palette, and UserColours::colour
 * settles which at the time of the call. The set in use lives in one shared object behind
 * currentUserColours; buildResources takes a snapshot of the colours passed in, so it has to run
 * again after a change before the change shows.
 */
#include "ui/canvas/draw_resources.h"

#include <QGuiApplication>
#include <QPalette>

#include "files/settings.h"
#include "files/settings_keys.h"

namespace dvx::ui {
namespace {

// Red is in the lowest byte: 0x0000ff reads as red and 0xff0000 as blue.
QColor fromStored(std::uint32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
std::uint32_t toStored(const QColor& c) { return colourFromRgb(c.red(), c.green(), c.blue()); }

// Indexed by UserColour, so the order must match the enum.
const char* const kColourKeys[kUserColourCount] = {kWindowBackgroundKey, kPlotBackgroundKey,
                                                   kWiresColourKey, kTextColourKey};

QPen solidPen(const QColor& c, int width) {
    QPen p(c, width < 1 ? 1 : width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // A cosmetic pen stays one pixel wide even when the painter is scaled; wider pens scale with
    // it.
    if (width <= 1) p.setCosmetic(true);
    return p;
}

}  // namespace

const char* userColourName(UserColour c) { return kColourKeys[static_cast<int>(c)]; }

QColor systemColourFor(UserColour c) {
    QPalette pal = QGuiApplication::palette();
    switch (c) {
    case UserColour::WindowBackground: return pal.color(QPalette::Base);
    case UserColour::PlotBackground: return pal.color(QPalette::Base);
    case UserColour::Wires: return pal.color(QPalette::WindowText);
    case UserColour::Text: return pal.color(QPalette::Text);
    }
    return Qt::black;
}

QColor UserColours::colour(UserColour c) const {
    const UserColourEntry& e = entries[static_cast<int>(c)];
    return e.custom ? e.stored : systemColourFor(c);
}

UserColours defaultUserColours() {
    UserColours u;
    // The white is only a filler: while custom is false, colour() ignores it and asks the palette.
    u.entries[0] = {QColor(Qt::white), false};
    u.entries[1] = {QColor(Qt::white), false};
    u.entries[2] = {fromStored(kDefaultWiresColour), true};
    u.entries[3] = {fromStored(kDefaultTextColour), true};
    return u;
}

// Returns a new set and leaves the one in use untouched, so the caller has to assign the result to
// currentUserColours().
UserColours loadUserColours() {
    UserColours u = defaultUserColours();
    for (int i = 0; i < kUserColourCount; ++i) {
        std::uint32_t v = 0;
        if (readSettingColour(kColourKeys[i], v)) u.entries[i] = {fromStored(v), true};
    }
    return u;
}

// Changes the set in use and the stored setting together, and makes the entry custom, so it stops
// following the system palette from then on.
void saveUserColour(UserColour c, const QColor& colour) {
    currentUserColours().entries[static_cast<int>(c)] = {colour, true};
    writeSettingColour(kColourKeys[static_cast<int>(c)], toStored(colour));
}

UserColours& currentUserColours() {
    // Created on the first call with the defaults, not with the stored settings.
    static UserColours colours = defaultUserColours();
    return colours;
}

const std::array<QColor, 16>& colourPalette() {
    static const std::array<QColor, 16> palette = {
        QColor(0, 0, 0),       QColor(255, 255, 255), QColor(255, 0, 0),   QColor(0, 255, 0),
        QColor(0, 0, 255),     QColor(255, 255, 0),   QColor(255, 0, 255), QColor(0, 255, 255),
        QColor(128, 128, 128), QColor(255, 255, 128), QColor(128, 0, 0),   QColor(0, 128, 0),
        QColor(0, 0, 128),     QColor(128, 128, 0),   QColor(128, 0, 128), QColor(0, 128, 128)};
    return palette;
}

DrawResources buildResources(const UserColours& colours, bool colourDisplay, bool wide,
                             int thickPenWidth) {
    DrawResources r;
    r.colour = colourDisplay;
    r.wide = wide;
    r.windowBackground = colours.colour(UserColour::WindowBackground);
    r.plotBackground = colours.colour(UserColour::PlotBackground);
    r.wires = colours.colour(UserColour::Wires);
    r.text = colours.colour(UserColour::Text);
    const QColor black(0, 0, 0);
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), magenta(255, 0, 255);
    // Must come before the pens are built, since they copy these colours. The backgrounds keep
    // their own colours in monochrome.
    if (!colourDisplay) {
        r.wires = black;
        r.text = black;
    }
    int thin = wide ? 2 : 1;
    // A width of 0 or less counts as 1, then wide doubles it: 0 gives 2 and 3 gives 6.
    int thick = thickPenWidth < 1 ? 1 : thickPenWidth;
    if (wide) thick *= 2;
    r.wirePen = solidPen(r.wires, thin);
    r.vectorWirePen = solidPen(r.wires, thick);
    r.erasePen = solidPen(r.windowBackground, thin);
    r.vectorErasePen = solidPen(r.windowBackground, thick);
    // Keeps one pixel even with wide pens, while the vector version follows the thick width.
    r.rubberPen = solidPen(magenta, 1);
    r.vectorRubberPen = solidPen(magenta, thick);
    r.blackPen = solidPen(black, thin);
    r.iconPen = solidPen(colourDisplay ? blue : black, thin);
    r.connectorBrush = QBrush(Qt::white);
    r.vectorConnectorBrush = QBrush(green);
    r.controlConnectorBrush = QBrush(red);
    const QColor ports[4] = {red, blue, green, magenta};
    // In monochrome the four traces are black, so the line style is what tells them apart.
    const Qt::PenStyle monoStyles[4] = {Qt::SolidLine, Qt::DotLine, Qt::DashDotLine, Qt::DashLine};
    for (int i = 0; i < 4; ++i) {
        r.portBrushes[i] = QBrush(colourDisplay ? ports[i] : black);
        QPen p = solidPen(colourDisplay ? ports[i] : black, thin);
        p.setStyle(colourDisplay ? Qt::SolidLine : monoStyles[i]);
        r.tracePens[i] = p;
    }
    r.faceBrush = QBrush(Qt::white);
    r.errorBrush = QBrush(red);
    r.markBrush = QBrush(magenta);
    r.compoundBrush = QBrush(QColor(0, 255, 255));
    r.lightBrush = QBrush(QColor(192, 192, 192));
    return r;
}

}  // namespace dvx::ui
