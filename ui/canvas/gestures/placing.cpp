/*
 * Carries an outline with the pointer until a press turns it into an edit. A null block_ means the
 * clipboard is being placed, and press, cancel and keepOnReload all branch on that. begin must run
 * first, since move and paintOverlay derive the drawn rectangle from outline_ and pointer_.
 */
#include "ui/canvas/gestures/placing.h"

#include <QPainter>
#include <QWidget>

#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/edits/place_edits.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/tree_view.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

void Placing::begin(Node* block, QRect outline, QPoint pointer) {
    block_ = block;
    outline_ = outline;
    pointer_ = pointer;
}

void Placing::move(QPoint p) {
    // The old and new outlines are repainted together, with a margin for the pen. An outline 40
    // wide at offset 0, moved from x = 100 to x = 110, repaints x = 98 to 151.
    QRect before = outline_.translated(pointer_);
    pointer_ = p;
    c_.updateModel((before | outline_.translated(pointer_)).adjusted(-2, -2, 2, 2));
}

bool Placing::press(QPoint p) {
    const QPoint q = viewSettings().has(kPrefSnapToGrid) ? snapPoint(p, c_.metrics()) : p;
    if (!block_) {
        auto paste = std::make_shared<PasteAt>(q.x(), q.y());
        paste->refusedDuringRun = false;
        applyEdit(paste);
        // The pasted blocks arrive selected, ready to be moved on.
        const List& pasted = editBuffers().pasted;
        // An empty paste leaves the selection as it was.
        if (pasted.curSize > 0) {
            c_.deselectEverything();
            for (int i = 0; i < pasted.curSize; ++i) selectBlock(static_cast<Node*>(pasted.items[i]));
        }
        c_.syncChildren();
        c_.refreshSelectionMarks();
    } else {
        c_.status(QString());
        auto place = std::make_shared<PlaceBlock>(block_, q.x(), q.y());
        place->refusedDuringRun = false;
        applyEdit(place);
        c_.syncChild(block_);
        // Read after the edit, so the scroll range grows to where the block really landed.
        QRect r = blockRect(block_);
        c_.extendScrollRange(r.right(), r.bottom());
    }
    c_.editDone();
    c_.viewport()->update();
    return true;
}

void Placing::cancel() {
    if (!block_) return;
    // The block made for the placement goes again; nothing was recorded.
    c_.status(QString());
    // The view lets go of the block before deleteBlock, as both calls still need the pointer;
    // clearing block_ afterwards makes a second cancel do nothing.
    c_.dropChild(block_);
    hideBlockWindow(block_);
    deleteBlock(block_, true);
    block_ = nullptr;
    holdEdit(false);
}

bool Placing::keepOnReload() const {
    if (!block_) return true;
    // The block is looked up by address only and not dereferenced, so a pointer that the reload
    // left behind does no harm here.
    const List* members = currentMemberList();
    for (int i = 0; members && i < members->curSize; ++i)
        if (members->items[i] == block_) return true;
    return false;
}

void Placing::paintOverlay(QPainter& p, const PaintOptions& o) const {
    p.setPen(o.resources.rubberPen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline_.translated(pointer_));
}

}  // namespace dvx::ui
