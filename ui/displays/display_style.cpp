/*
 * Builds the font, cell metrics and drawing resources that displays paint with, either from the
 * current screen and user settings or as a fixed set. In both, the metrics are filled before the
 * resources, because the thick pen width is taken from them.
 */
#include "ui/displays/display_style.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "files/diagram_font.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

DisplayStyle screenDisplayStyle(int fontSizeValue) {
    DisplayStyle s;
    // Stands when there is no primary screen to ask.
    int dpi = 96;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    if (fontSizeValue == 0) {
        s.metrics = measureMetrics(dpi, dpi);
        s.font = diagramQFont(dpi);
    } else {
        const std::string& face = diagramFont().face;
        s.metrics = measureMetricsFor(fontSizeValue, face, dpi, dpi);
        s.font = fontFor(fontSizeValue, face, dpi);
    }
    const ViewSettings& v = viewSettings();
    s.resources = buildResources(currentUserColours(), v.has(kPrefColorDisplay), v.widePens,
                                 s.metrics.thickPenWidth());
    return s;
}

DisplayStyle referenceDisplayStyle() {
    DisplayStyle s;
    // A pixel size, no antialiasing and the default colours keep the result independent of the
    // screen's resolution and the user's settings.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    s.font = font;
    QFontMetrics fm(font);
    s.metrics.charWidth = roundUpEven(fm.averageCharWidth());
    s.metrics.charHeight = roundUpEven(fm.height() + fm.leading());
    UserColours colours = defaultUserColours();
    colours.entries[static_cast<int>(UserColour::PlotBackground)] = {QColor(Qt::white), true};
    colours.entries[static_cast<int>(UserColour::WindowBackground)] = {QColor(Qt::white), true};
    s.resources = buildResources(colours, true, false, s.metrics.thickPenWidth());
    return s;
}

}  // namespace dvx::ui
