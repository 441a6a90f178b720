/*
 * Reaches the canvas's colour record by index, the same number serving as UserColour and as
 * position in the key table. The key and palette lookups turn a bad index into entry 0, while a
 * change uses the index as given, so its caller must pass 0 to 3.
 */
#include "ui/shell/user_colour_store.h"

#include "files/settings_keys.h"

#include "ui/canvas/draw_resources.h"

namespace dvx::ui {

namespace {

const char* const kKeys[kUserColourEntries] = {kWindowBackgroundKey, kPlotBackgroundKey, kWiresColourKey,
                                              kTextColourKey};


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

QColor userColourInEffect(int index) { return currentUserColours().colour(static_cast<UserColour>(index)); }

void changeUserColour(int index, const QColor& colour) {
    // A reference into the live record, so the new colour is in memory before it is saved.
    UserColourEntry& e = currentUserColours().entries[index];
    e.stored = colour;
    e.custom = true;
    saveUserColour(static_cast<UserColour>(index), colour);
}


}  // namespace dvx::ui
