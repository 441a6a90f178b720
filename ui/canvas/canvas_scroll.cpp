// Scrolling: ranges, the stored scroll state of each level, moving blocks.
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <cmath>
#include <unordered_set>

#include "model/shell_state.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/run_control.h"
#include "files/diagram_font.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/clone.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/connector_face.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

// ---------------------------------------------------------------- scrolling

void CanvasController::updateScrollRanges() {
    // The ranges only grow here: each minimum ends at 0 or below, each maximum at the default
    // extent or above, so room gained by extendScrollRange survives a resize.
    const CanvasMetrics& m = options_.metrics;
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    // Changing a range can make Qt clamp the bar's value. While this flag is set scrolled()
    // returns at once, so such a change does not move the blocks.
    suppressShift_ = true;
    h->setMinimum(std::min(h->minimum(), 0));
    v->setMinimum(std::min(v->minimum(), 0));
    if (h->maximum() < m.defaultExtentX()) h->setMaximum(m.defaultExtentX());
    if (v->maximum() < m.defaultExtentY()) v->setMaximum(m.defaultExtentY());
    h->setSingleStep(m.scrollLineX());
    v->setSingleStep(m.scrollLineY());
    // Scroll positions are canvas pixels: a page is four fifths of what the
    // viewport shows at the zoom.
    h->setPageStep(std::max(1, 4 * modelViewport().width() / 5));
    // Multiplied before dividing to keep the precision: a height of 600 gives 480. A height of 1
    // would give 0, hence the lower bound of 1.
    v->setPageStep(std::max(1, 4 * modelViewport().height() / 5));
    suppressShift_ = false;
    storeScrollState();
}

// Takes a point relative to the current scroll position and widens the ranges to reach it. With
// the bar at 100, x = -150 is position -50, which becomes the minimum if that was 0. The position
// itself stays.
void CanvasController::extendScrollRange(int x, int y) {
    if (maximized_) return;
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    int hx = x + h->value(), vy = y + v->value();
    if (hx < h->minimum()) h->setMinimum(hx);
    if (hx > h->maximum()) h->setMaximum(hx);
    if (vy < v->minimum()) v->setMinimum(vy);
    if (vy > v->maximum()) v->setMaximum(vy);
    suppressShift_ = false;
    storeScrollState();
}

void CanvasController::storeScrollState() {
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    // Order of the six numbers: value, minimum, maximum of the horizontal bar, then the same for
    // the vertical one. applyStoredScroll reads them by the same indexes.
    std::int32_t* s = treeState().viewScroll;
    s[0] = h->value();
    s[1] = h->minimum();
    s[2] = h->maximum();
    s[3] = v->value();
    s[4] = v->minimum();
    s[5] = v->maximum();
    // The root level's state is kept a second time in the main view's record; inside a compound
    // that copy keeps the root's last values.
    if (!currentCompound() || currentCompound() == rootCompound()) {
        ScrollState& ms = mainView().scroll;
        ms.hPos = s[0], ms.hMin = s[1], ms.hMax = s[2];
        ms.vPos = s[3], ms.vMin = s[4], ms.vMax = s[5];
    }
    MainView& mv = mainView();
    mv.hScrollShown = view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    mv.vScrollShown = view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    mv.hScrollHeight = view_->horizontalScrollBar()->sizeHint().height();
    mv.vScrollWidth = view_->verticalScrollBar()->sizeHint().width();
}

void CanvasController::applyStoredScroll(const std::int32_t* s) {
    // The level's blocks are stored relative to this position already.
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    suppressShift_ = true;
    const CanvasMetrics& m = options_.metrics;
    // The range goes first because setValue clamps to it: a stored position of 5000 would be cut
    // off under the previous level's smaller maximum.
    h->setRange(std::min<int>(s[1], 0), std::max<int>(s[2], m.defaultExtentX()));
    v->setRange(std::min<int>(s[4], 0), std::max<int>(s[5], m.defaultExtentY()));
    h->setValue(s[0]);
    v->setValue(s[3]);
    suppressShift_ = false;
    // Done last, so that the switch finds the bars already at the new level's position.
    if (currentCompound() != shownLevel_) levelSwitched();
}

// Scrolling moves the blocks themselves: member rectangles are kept relative to the scroll
// position, so each shift is added to all four edges and the size stays the same. With dx = -12 a
// block at 40..100 goes to 28..88.
void CanvasController::scrolled(int dx, int dy) {
    if (suppressShift_) return;
    const List* members = currentMemberList();
    if (members) {
        for (int i = 0; i < members->curSize; ++i) {
            Node* b = memberAt(members, i);
            b->rect.left = b->rect.left + dx;
            b->rect.right = b->rect.right + dx;
            b->rect.top = b->rect.top + dy;
            b->rect.bottom = b->rect.bottom + dy;
        }
    }
    // The same blocks stay shown: only the child windows move.
    syncChildWidgets();
    // The position must be stored together with the moved rectangles; if one were kept without the
    // other, the level would come back displaced.
    storeScrollState();
    view_->viewport()->update();
}

void CanvasController::resized() {
    // The page steps depend on the viewport's size, so they are worked out again here.
    updateScrollRanges();
    syncChildren();
}

}  // namespace dvx::ui
