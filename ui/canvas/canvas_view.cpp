/*
 * Passes the core's requests about blocks, edge connectors and scrolling on to the attached
 * LevelView. With none attached they do nothing, so the core can run its commands before a canvas
 * exists or after it is detached.
 */
#include "ui/canvas/canvas_view.h"

#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/level_view.h"

namespace dvx::ui {

void CanvasView::showBlock(dvx::Node* block) {
    if (levelView_) levelView_->showBlock(block);
}
void CanvasView::hideBlock(dvx::Node* block) {
    if (levelView_) levelView_->hideBlock(block);
}
void CanvasView::showCompoundConnectors(dvx::Node* compound) {
    if (levelView_) levelView_->showCompoundConnectors(compound);
}
void CanvasView::hideCompoundConnectors(dvx::Node* compound) {
    if (levelView_) levelView_->hideCompoundConnectors(compound);
}
void CanvasView::applyScroll(const std::int32_t* scrollState) {
    if (levelView_) levelView_->applyScroll(scrollState);
}
void CanvasView::resetScroll() {
    if (levelView_) levelView_->resetScroll();
}
void CanvasView::afterCommand() {
    if (levelView_) levelView_->afterCommand();
}
// Needs no LevelView: the font is measured on the screen, so the core's cell size can be had
// before any level is shown.
bool CanvasView::measureFont(int sizeValue, const std::string& face, int* charWidth, int* charHeight) {
    return measureDiagramFont(sizeValue, face, charWidth, charHeight);
}

}  // namespace dvx::ui
