// What a block or group drag keeps while it runs: the blocks that stay,
// around which the moving wires are routed at every step, and a picture of
// the rest of the level painted once, over which the moving part is drawn.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <unordered_map>
#include <vector>

#include "ui/canvas/paint_level.h"
#include "ui/canvas/wire_router.h"

class QPainter;
class QPaintEvent;

namespace dvx::ui {

class CanvasController;

class DragScene {
public:
    // `moving`: the dragged block; `selectedMove`: the selection moves.
    DragScene(CanvasController& c, const dvx::Node* moving, bool selectedMove);

    // Paints the level without the moving part into the picture.
    void renderBackground(const dvx::Node* dragged, bool hideSelected);
    bool hasBackground() const { return !background_.isNull(); }
    void dropBackground() { background_ = QPixmap(); }
    // Copies the picture's damaged part to the canvas and scales the
    // painter to canvas pixels.
    void paintBackground(QPainter& p, const QPaintEvent* e, double zoom) const;
    // The route of a moving wire with the moving part's corner at `at`
    // (kept until it moves on).
    std::vector<QPoint> movingRoute(const dvx::Wart* in, QPoint at, const std::vector<QRect>& moving) const;

private:
    CanvasController& c_;
    LevelBlocks still_;
    QPixmap background_;
    struct Route {
        QPoint at;
        std::vector<QPoint> pts;
    };
    mutable std::unordered_map<const dvx::Wart*, Route> routes_;
};

}  // namespace dvx::ui
