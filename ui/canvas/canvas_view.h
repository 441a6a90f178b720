// The canvas's part of the core's view: the block windows, the edge
// connectors of an opened compound, the scroll state and the font
// measurement go to one LevelView. The window's view derives from this and
// adds the frame, menus, dialogs and panel; tests use it as it is.
#pragma once

#include <string>

#include "model/util/view.h"

namespace dvx::ui {

class LevelView;

class CanvasView : public dvx::HeadlessView {
public:
    // The view the calls go to (null: none, nothing shown).
    void setLevelView(LevelView* view) { levelView_ = view; }
    LevelView* levelView() const { return levelView_; }

    void showBlock(dvx::Node* block) override;
    void hideBlock(dvx::Node* block) override;
    void showCompoundConnectors(dvx::Node* compound) override;
    void hideCompoundConnectors(dvx::Node* compound) override;
    void applyScroll(const std::int32_t* scrollState) override;
    void resetScroll() override;
    void afterCommand() override;
    bool measureFont(int sizeValue, const std::string& face, int* charWidth, int* charHeight) override;

private:
    LevelView* levelView_ = nullptr;
};

}  // namespace dvx::ui
