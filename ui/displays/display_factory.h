// The content of a display block's frame on the canvas: a plot, strip chart
// or meter widget made from the block, and the setup dialog of each.
//
// installDisplayFactory() hands createDisplayWidget to the canvas (call it
// once at start-up, after the canvas library is there). A double click in a
// display opens its setup dialog; "Read Coordinates" then starts the readout
// in that display.
#pragma once

class QWidget;

namespace dvx {
struct Node;
}

namespace dvx::ui {

// The widget showing `block` (plot, stripChart or meter), or null for any
// other block.
QWidget* createDisplayWidget(dvx::Node* block, QWidget* parent);

// Opens the setup dialog of a display block ("Plot Setup", "Strip Chart
// Setup" or "Meter Setup"); `display` is its widget when it has one (for the
// readout and the strip chart's layout). False for other blocks.
bool openDisplaySetup(dvx::Node* block, QWidget* display, QWidget* parent);

// The display widget showing `block` on a canvas, or null.
QWidget* displayWidgetOf(dvx::Node* block);

// The setup dialog of a display block reached without its widget at hand
// (the parameter tool): the same dialog and readout as a double click in
// the display. True when left with OK or "Read Coordinates".
bool setupDisplayBlock(dvx::Node* block, QWidget* parent);

void installDisplayFactory();

}  // namespace dvx::ui
