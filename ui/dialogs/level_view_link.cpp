/*
 * Wires a level view's two requests to the dialogs; each handler reloads the level and announces
 * the change before commitEdit() names the finished step.
 */
#include "ui/dialogs/level_view_link.h"

#include "model/history.h"
#include "model/node.h"
#include "ui/canvas/level_view.h"
#include "ui/dialogs/block_dialogs.h"

namespace dvx::ui {

void connectLevelView(LevelView* view) {
    QObject::connect(view, &LevelView::blockDialogRequested, view, [view](Node* block, bool ctrl) {
        // A false result ends here: no reload, no signal, no commit.
        if (!openBlockDialog(block, ctrl, view->window())) return;
        view->reloadLevel();
        emit view->modelChanged();
        commitEdit("Parameters");
    });
    QObject::connect(view, &LevelView::renameRequested, view, [view](Node* block) {
        if (!renameBlock(block, view->window())) return;
        view->reloadLevel();
        emit view->modelChanged();
        commitEdit("Rename");
    });
}

}  // namespace dvx::ui
