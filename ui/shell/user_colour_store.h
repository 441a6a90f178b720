// The four user colours as the Colours and Fonts dialogs see them: the
// colour in effect and the change of one entry (made custom, written under
// its name). The canvas's record is the one changed, so the drawing
// resources follow.
#pragma once

#include <QColor>

namespace dvx::ui {

constexpr int kUserColourEntries = 4;
// "window background", "plot background", "wires", "text".
const char* userColourKey(int index);
QColor userColourInEffect(int index);
void changeUserColour(int index, const QColor& colour);

constexpr int kTextColourIndex = 3;

// The 16 swatches of the Colours dialog, in order.
QColor paletteColour(int index);
constexpr int kPaletteSize = 16;

}  // namespace dvx::ui
