// Align and distribute: the selected blocks of the level lined up on one
// edge or centre line of the selection, or spaced evenly.
#include "ui/canvas/canvas_controller.h"
#include "ui/canvas/canvas_internal.h"

#include <QWidget>
#include <algorithm>

#include "model/edits/move_blocks.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/selection.h"
#include "model/util/host.h"

namespace dvx::ui {
namespace {

std::vector<Node*> selectedMembers() {
    std::vector<Node*> out;
    const List* members = currentMemberList();
    for (int i = 0; members && i < members->curSize; ++i)
        if (isSelected(memberAt(members, i))) out.push_back(memberAt(members, i));
    return out;
}

}  // namespace

void CanvasController::placeBlocks(const std::vector<std::pair<Node*, QPoint>>& places, const char* step,
                                   bool refusedDuringRun) {
    std::vector<MoveBlocks::Place> to;
    for (const auto& [b, at] : places) to.push_back({b, at.x(), at.y()});
    auto edit = std::make_shared<MoveBlocks>(std::move(to), step);
    edit->refusedDuringRun = refusedDuringRun;
    // One step of the edit history for the whole group.
    if (!applyEdit(edit)) return;
    for (const BlockShift& s : edit->moved) {
        QRect r = blockRect(s.block);
        extendScrollRange(r.left() + r.width(), r.top() + r.height());
    }
    syncChildren();
    emit view_->modelChanged();
    view_->viewport()->update();
}

bool CanvasController::alignSelection(Align how) {
    const std::vector<Node*> blocks = selectedMembers();
    if (blocks.size() < 2) {
        host().beep();
        return false;
    }
    QRect bound;
    for (Node* b : blocks) bound |= blockRect(b);
    // The selection's edges and centre lines (right and bottom exclusive,
    // as block rectangles are stored).
    const int left = bound.left(), right = bound.left() + bound.width();
    const int top = bound.top(), bottom = bound.top() + bound.height();
    const int centreX = left + bound.width() / 2, middleY = top + bound.height() / 2;
    std::vector<std::pair<Node*, QPoint>> places;
    for (Node* b : blocks) {
        const QRect r = blockRect(b);
        QPoint at = r.topLeft();
        switch (how) {
        case Align::Left: at.setX(left); break;
        case Align::Centre: at.setX(centreX - r.width() / 2); break;
        case Align::Right: at.setX(right - r.width()); break;
        case Align::Top: at.setY(top); break;
        case Align::Middle: at.setY(middleY - r.height() / 2); break;
        case Align::Bottom: at.setY(bottom - r.height()); break;
        }
        places.emplace_back(b, at);
    }
    placeBlocks(places, "Align");
    return true;
}

bool CanvasController::distributeSelection(Qt::Orientation along) {
    std::vector<Node*> blocks = selectedMembers();
    if (blocks.size() < 3) {
        host().beep();
        return false;
    }
    const bool horizontal = along == Qt::Horizontal;
    auto lead = [horizontal](const Node* b) { return horizontal ? blockRect(b).left() : blockRect(b).top(); };
    auto extent = [horizontal](const Node* b) { return horizontal ? blockRect(b).width() : blockRect(b).height(); };
    // Left to right (top to bottom); blocks level with each other keep the
    // level's order.
    std::stable_sort(blocks.begin(), blocks.end(), [&](const Node* a, const Node* b) { return lead(a) < lead(b); });
    const Node* first = blocks.front();
    const Node* last = blocks.back();
    long long sizes = 0;
    for (const Node* b : blocks) sizes += extent(b);
    const long long span = static_cast<long long>(lead(last)) + extent(last) - lead(first);
    const long long gaps = span - sizes;   // shared by the n - 1 spaces
    const long long n = static_cast<long long>(blocks.size());
    std::vector<std::pair<Node*, QPoint>> places;
    long long run = lead(first);
    for (long long i = 0; i < n; ++i) {
        Node* b = blocks[static_cast<std::size_t>(i)];
        // The i-th space ends at i / (n - 1) of the gaps, rounded to a pixel.
        const long long pos = run + (gaps * i + (gaps >= 0 ? (n - 1) / 2 : -(n - 1) / 2)) / (n - 1);
        QPoint at = blockRect(b).topLeft();
        if (horizontal) at.setX(static_cast<int>(pos));
        else at.setY(static_cast<int>(pos));
        places.emplace_back(b, at);
        run += extent(b);
    }
    placeBlocks(places, "Distribute");
    return true;
}

}  // namespace dvx::ui
