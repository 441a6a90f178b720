// Placing a copy of a library block (the Library menu): the copy is made
// at the current level with its members and their wires, and follows the
// pointer like a new block until the click puts it down; Escape deletes it.
#include <QCursor>

#include "model/clone.h"
#include "model/history.h"
#include "model/node.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "ui/canvas/block_face.h"
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/level_view.h"

namespace dvx::ui {

Node* CanvasController::beginPlacingCopy(Node* original) {
    if (gesture_ != Gesture::Idle && gesture_ != Gesture::ToolPick) cancelGesture();
    if (gesture_ == Gesture::ToolPick) endTool();
    if (!original) {
        host().beep();
        return nullptr;
    }
    original->clone = nullptr;
    Node* copy = cloneBlock(original);
    if (!copy) {
        host().beep();
        return nullptr;
    }
    // Wired among itself: the members' wires inside the copy; nothing
    // outside feeds it.
    wireClone(original, true);
    // The copy's variables: renamed where it would be a second writer.
    List copies{};
    _ADDLISTMEMBER(&copies, copy);
    fixCopiedVariables(copies, true);
    freeListItems(&copies);
    applyBlockSize(copy, options_.metrics);
    makeChild(copy);
    placingBlock_ = copy;
    holdEdit(true);
    placingPaste_ = false;
    outline_ = QRect(QPoint(0, 0), blockRect(copy).size());
    pointer_ = toModel(view_->viewport()->mapFromGlobal(QPointF(QCursor::pos())));
    gesture_ = Gesture::Placing;
    markModified();
    view_->viewport()->update();
    return copy;
}

}  // namespace dvx::ui
