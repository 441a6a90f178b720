// What the frame of a display block shows as its caption, and a full
// redraw of every display.
#pragma once

namespace dvx {

struct Node;

// A plot's or strip chart's title when it is not empty, a meter's name
// ("Meter" when it has none); null when the frame's own default applies
// ("Plot", "Strip Chart") or the block is no display.
const char* displayCaption(const Node* block);

// Every plot, strip chart and meter of the diagram redraws whole at its
// window's next frame (the view's refreshDisplays, after the time was set
// back). Windows that are not shown draw when they are.
void redrawAllDisplays();

}  // namespace dvx
