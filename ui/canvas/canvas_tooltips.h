// Tooltips of the canvas. Over a block: its type, its name when it has one,
// and each parameter's label with its set value. Over a connector or a
// wire: which connector (or which two) it is, and once a run has moved the
// simulation time the value its signal had last.
#pragma once

#include <QPoint>
#include <QString>

namespace dvx {
struct Node;
struct Wart;
}  // namespace dvx

namespace dvx::ui {

class LevelView;

QString blockToolTip(const dvx::Node* block);
QString connectorToolTip(const dvx::Wart* connector);
// The wire ending at `input`.
QString wireToolTip(const dvx::Wart* input);

// True once a run has left values in the signals (the simulation time is
// not at the start time).
bool signalsHoldRunValues();

// The text for canvas point `p` ("" for empty canvas or while a gesture is
// in progress): connectors first, then blocks, then wires within 3 pixels.
QString canvasToolTip(const LevelView& view, QPoint p);

}  // namespace dvx::ui
