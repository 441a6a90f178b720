// The progress bar's arithmetic: range (100 when made) and position (0).
// Drawn as a black frame whose inner part is filled to
// position * innerWidth / range + 1 pixels (range 0 counts as 1, the
// position is limited to the range), with "%3d%%" of position * 100 / range
// centred over the whole bar: bar colour on white over the empty part, white
// on the bar colour over the filled part.
#pragma once

#include <string>

namespace dvx::install {

struct ProgressBarState {
    int range = 100;
    int position = 0;

    void setRange(int r) { range = r; }
    void setPosition(int p) { position = p; }
    void advance(int by) { position += by; }

    int fillWidth(int innerWidth) const;
    std::string text() const;
};

}  // namespace dvx::install
