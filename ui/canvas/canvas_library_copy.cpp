// Placing a copy of a library block (the Library menu): the copy is made
// at the current level with its members and their wires, and follows the
// pointer like a new block until the click puts it down; Escape deletes it.
#include <QCursor>

#include "model/edits/place_edits.h"
#include "model/history.h"
#include "model/node.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/gestures/placing.h"
#include "ui/canvas/level_view.h"

namespace dvx::ui {

Node* CanvasController::beginPlacingCopy(Node* original) {
    if (gesture() != Gesture::Idle && gesture() != Gesture::ToolPick) cancelGesture();
    if (gesture() == Gesture::ToolPick) endTool();
    if (!original) {
        host().beep();
        return nullptr;
    }
    // Wired among itself: the members' wires inside the copy; nothing
    // outside feeds it. The copy's variables: renamed where it would be a
    // second writer.
    auto clone = std::make_shared<CloneAndWire>(original);
    applyEdit(clone);
    Node* copy = clone->made;
    if (!copy) {
        host().beep();
        return nullptr;
    }
    applyBlockSize(copy, options_.metrics);
    makeChild(copy);
    holdEdit(true);
    const QPoint at = toModel(view_->viewport()->mapFromGlobal(QPointF(QCursor::pos())));
    pointer_ = at;
    startGesture<Placing>().begin(copy, QRect(QPoint(0, 0), blockRect(copy).size()), at);
    markModified();
    view_->viewport()->update();
    return copy;
}

}  // namespace dvx::ui
