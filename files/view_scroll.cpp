/*
 * Keeps the main view in one shared object and copies scroll states to and from the six slots of a
 * compound's extension. The getter and setter must agree on the slot order.
 */
#include "files/view_scroll.h"

#include "model/extensions.h"

namespace dvx {

MainView& mainView() {
    static MainView view;
    return view;
}

void resetMainView() { mainView() = MainView{}; }

ScrollState storedScroll(const Node* compound) {
    ScrollState s;
    const CompoundExt* ext = compoundExt(compound);
    if (!ext) return s;
    s.hPos = ext->scroll[0];
    s.hMin = ext->scroll[1];
    s.hMax = ext->scroll[2];
    s.vPos = ext->scroll[3];
    s.vMin = ext->scroll[4];
    s.vMax = ext->scroll[5];
    return s;
}

void setStoredScroll(Node* compound, const ScrollState& s) {
    CompoundExt* ext = compoundExt(compound);
    // A block without a compound extension is left alone, and the state is dropped.
    if (!ext) return;
    ext->scroll[0] = s.hPos;
    ext->scroll[1] = s.hMin;
    ext->scroll[2] = s.hMax;
    ext->scroll[3] = s.vPos;
    ext->scroll[4] = s.vMin;
    ext->scroll[5] = s.vMax;
}

}  // namespace dvx
