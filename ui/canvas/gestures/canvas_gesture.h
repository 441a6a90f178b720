// One gesture on the canvas (a wire drag, a block or group drag, a rubber
// band, a block being placed, a plot zoom): it owns its state from the
// press that begins it to the release, click or Escape that ends it, and
// paints what it shows meanwhile. The controller holds at most one; what
// the gesture changes in the diagram it hands to applyEdit as an edit.
#pragma once

#include <QPoint>
#include <optional>
#include <vector>

#include "ui/canvas/level_view.h"
#include "ui/canvas/paint_level.h"

class QPainter;
class QPaintEvent;

namespace dvx::ui {

class CanvasController;

class CanvasGesture {
public:
    explicit CanvasGesture(CanvasController& c) : c_(c) {}
    virtual ~CanvasGesture() = default;
    CanvasGesture(const CanvasGesture&) = delete;
    CanvasGesture& operator=(const CanvasGesture&) = delete;

    virtual Gesture kind() const = 0;
    // The pointer moved to canvas point p.
    virtual void move(QPoint p) = 0;
    // The left button came up at p; true when the gesture is over.
    virtual bool release(QPoint p) = 0;
    // After a release that ended it, with the controller's gesture gone.
    virtual void ended(QPoint) {}
    // A left press while the gesture runs (placing's click); true when the
    // gesture is over.
    virtual bool press(QPoint) { return false; }
    // Escape, or another command taking over: the gesture stops where it
    // is, without an edit.
    virtual void cancel() {}
    // The level was read again under the gesture: false to end it there.
    virtual bool keepOnReload() const { return false; }
    // The zoom changed: pictures kept in screen pixels are out of date.
    virtual void zoomChanged() {}

    // Painting. A drag that paints the level itself (over its picture of
    // what stays) does it in paintInstead and returns true; otherwise the
    // level is painted with adjust()'s options and paintOverlay on top.
    virtual bool paintInstead(QPainter&, PaintOptions&, QPaintEvent*) { return false; }
    virtual void adjust(PaintOptions&) const {}
    virtual void paintOverlay(QPainter&, const PaintOptions&) const {}
    // The route a wire is drawn along while the gesture moves its ends
    // (none: the level's own).
    virtual std::optional<std::vector<QPoint>> route(const dvx::Wart*) const { return std::nullopt; }
    // The blocks the gesture moves, where they are now.
    virtual std::vector<QRect> movingRects() const { return {}; }

protected:
    CanvasController& c_;
};

}  // namespace dvx::ui
