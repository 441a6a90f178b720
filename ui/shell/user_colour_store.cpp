#include "ui/shell/user_colour_store.h"

#include <QGuiApplication>
#include <QPalette>

#include "files/settings.h"
#include "files/settings_keys.h"

#if DRAVEX_HAVE_DRAVEXUI_CANVAS
#include "ui/canvas/draw_resources.h"
#endif

namespace dvx::ui {

namespace {

const char* const kKeys[kUserColourEntries] = {kWindowBackgroundKey, kPlotBackgroundKey, kWiresColourKey,
                                              kTextColourKey};

#if !DRAVEX_HAVE_DRAVEXUI_CANVAS
struct LocalColours {
    QColor stored[kUserColourEntries] = {Qt::white, Qt::white, QColor(0, 0, 255), QColor(255, 0, 0)};
    bool custom[kUserColourEntries] = {false, false, true, true};
    bool loaded = false;
};

QColor fromSetting(std::uint32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

LocalColours& local() {
    static LocalColours c;
    if (!c.loaded) {
        c.loaded = true;
        for (int i = 0; i < kUserColourEntries; ++i) {
            std::uint32_t value = 0;
            if (readSettingColour(kKeys[i], value)) {
                c.stored[i] = fromSetting(value);
                c.custom[i] = true;
            }
        }
    }
    return c;
}

QColor systemColour(int index) {
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 0: return p.color(QPalette::Base);
    case 1: return p.color(QPalette::Window);
    case 2: return p.color(QPalette::WindowText);
    default: return p.color(QPalette::Text);
    }
}
#endif

}  // namespace

const char* userColourKey(int index) { return kKeys[index < 0 || index > 3 ? 0 : index]; }

QColor paletteColour(int index) {
    static const QColor palette[kPaletteSize] = {
        Qt::black,          Qt::white,         QColor(255, 0, 0),   QColor(0, 255, 0),
        QColor(0, 0, 255),  QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 255),
        QColor(128, 128, 128), QColor(255, 255, 128), QColor(128, 0, 0), QColor(0, 128, 0),
        QColor(0, 0, 128),  QColor(128, 128, 0), QColor(128, 0, 128), QColor(0, 128, 128),
    };
    return palette[index < 0 || index >= kPaletteSize ? 0 : index];
}

#if DRAVEX_HAVE_DRAVEXUI_CANVAS

QColor userColourInEffect(int index) { return currentUserColours().colour(static_cast<UserColour>(index)); }

void changeUserColour(int index, const QColor& colour) {
    UserColourEntry& e = currentUserColours().entries[index];
    e.stored = colour;
    e.custom = true;
    saveUserColour(static_cast<UserColour>(index), colour);
}

#else

QColor userColourInEffect(int index) {
    LocalColours& c = local();
    return c.custom[index] ? c.stored[index] : systemColour(index);
}

void changeUserColour(int index, const QColor& colour) {
    LocalColours& c = local();
    c.stored[index] = colour;
    c.custom[index] = true;
    const std::uint32_t value = colourFromRgb(colour.red(), colour.green(), colour.blue());
    writeSettingColour(kKeys[index], value);
}

#endif

}  // namespace dvx::ui
