// The scroll bar of a slider block: 0..1000 across the block's body at its
// bottom; moving it sets the block's current value between its bounds.
#pragma once

#include <QScrollBar>
#include <functional>

#include "ui/canvas/canvas_metrics.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

class SliderBar : public QScrollBar {
    Q_OBJECT
public:
    // `repaint` is called after the value changed (the face shows it).
    SliderBar(dvx::Node* block, QWidget* parent, std::function<void(dvx::Node*)> repaint);
    // `zoom`: screen pixels per canvas pixel of the view.
    void layoutInBlock(const CanvasMetrics& m, double zoom = 1.0);
    dvx::Node* block() const { return block_; }

    // The position for the block's kept value, and the value for a position.
    static int positionFor(const dvx::Node* block);
    static double valueFor(const dvx::Node* block, int position);

private:
    void positionChanged(int position);
    dvx::Node* block_;
    std::function<void(dvx::Node*)> repaint_;
    bool settingUp_ = false;
};

}  // namespace dvx::ui
