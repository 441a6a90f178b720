/*
 * Ties a horizontal scroll bar to a block's `params`. Construction turns the kept value into a
 * thumb position; after that each position change is turned back into a value, applied as an edit
 * and followed by the repaint callback. A null `params` gives position 0 and ignores moves.
 */
#include "ui/canvas/slider_bar.h"

#include <QStyle>
#include <cmath>

#include "model/edits/slider_value.h"
#include "model/history.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_geometry.h"

namespace dvx::ui {
namespace {
// Slots 0 to 2 are live; adding kKept reaches the kept copy, so the kept upper bound is slot 4.
constexpr int kCurrent = 0, kUpper = 1, kLower = 2, kKept = 3;
}

SliderBar::SliderBar(dvx::Node* block, QWidget* parent, std::function<void(dvx::Node*)> repaint)
    : QScrollBar(Qt::Horizontal, parent), block_(block), repaint_(std::move(repaint)) {
    settingUp_ = true;
    setRange(0, 1000);
    setSingleStep(10);
    setPageStep(100);
    if (block_->params) {
        block_->params[kUpper] = block_->params[kKept + kUpper];
        block_->params[kLower] = block_->params[kKept + kLower];
    }
    setValue(positionFor(block_));
    settingUp_ = false;
    // Connected only after setValue(), so placing the thumb initially records no edit.
    connect(this, &QScrollBar::valueChanged, this, &SliderBar::positionChanged);
    // A drag of the thumb is one step, when it is let go.
    connect(this, &QScrollBar::sliderReleased, this, [] { commitEdit("Slider"); });
}

int SliderBar::positionFor(const dvx::Node* b) {
    if (!b->params) return 0;
    double upper = b->params[kKept + kUpper], lower = b->params[kKept + kLower];
    if (upper == lower) return 0;
    // With kept bounds -10 and 10, a kept value of 5 gives 1000 * 15 / 20 = 750. The clamp keeps
    // huge ratios within int before the cast.
    double pos = 1000.0 * (b->params[kKept + kCurrent] - lower) / (upper - lower);
    return static_cast<int>(std::clamp(std::trunc(pos), -1.0e6, 1.0e6));
}

double SliderBar::valueFor(const dvx::Node* b, int position) {
    if (!b->params) return 0;
    position = std::clamp(position, 0, 1000);
    double upper = b->params[kUpper], lower = b->params[kLower];
    double v = lower + position * (upper - lower) / 1000.0;
    // Rounding residue near a zero crossing, tiny beside the lower bound, becomes exactly 0.
    if (std::fabs(v) * std::pow(10.0, 14.5) < std::fabs(lower)) v = 0;
    return v;
}

void SliderBar::positionChanged(int position) {
    if (settingUp_ || !block_->params) return;
    applyNew<SliderValue>(block_, valueFor(block_, position));
    setDiagramModified(true);
    // While the thumb is held the edit is only named; sliderReleased commits it. Other moves
    // commit at once.
    if (isSliderDown()) nameEdit("Slider");
    else commitEdit("Slider");
    if (repaint_) repaint_(block_);
}

void SliderBar::layoutInBlock(const CanvasMetrics& m, double zoom) {
    QRect r = blockRect(block_);
    QRect body = bodyRect(block_, m);
    int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar keeps its height in canvas pixels; the view scales it.
    auto at = [zoom](int v) { return static_cast<int>(std::lround(v * zoom)); };
    // Edges are scaled and rounded separately, and the size is their difference.
    const int left = at(r.left() + body.left()), right = at(r.left() + body.left() + body.width());
    const int bottom = at(r.top() + r.height()), top = at(r.top() + r.height() - bar);
    setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

}  // namespace dvx::ui
