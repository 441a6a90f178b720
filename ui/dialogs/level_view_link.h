// Connects a level view's block-dialog and rename requests to the dialogs.
#pragma once

namespace dvx::ui {

class LevelView;

// After a confirmed dialog the view reloads its level (a dialog may have
// changed a block's connectors or name) and reports the model change.
void connectLevelView(LevelView* view);

}  // namespace dvx::ui
