// What the frame of a display block shows as its caption.
#pragma once

namespace dvx {

struct Node;

// A plot's or strip chart's title when it is not empty, a meter's name
// ("Meter" when it has none); null when the frame's own default applies
// ("Plot", "Strip Chart") or the block is no display.
const char* displayCaption(const Node* block);

}  // namespace dvx
