/*
 * Stands between the shell and the LevelView canvas: requests are forwarded to the view, and the
 * view's signals are passed on as this object's own. Edit tools are translated between command
 * numbers and Tool values through one table, read in both directions. The two pen and wire
 * switches are also remembered here, so they can be queried without asking the view.
 */
#include "ui/shell/diagram_area.h"

#include <QWidget>

#include "ui/shell/menu_table.h"

#include "ui/canvas/level_view.h"

namespace dvx::ui {

namespace {

struct ToolCommand {
    int command;
    Tool tool;
};

// Each command and each tool appears once, so armedToolCommand gives back the command that armTool
// was given. A new tool needs a row here to work in either direction.
constexpr ToolCommand kTools[] = {
    {kCmdDissolveTool, Tool::DissolveCompound}, {kCmdOpenCompoundTool, Tool::OpenCompound},
    {kCmdDeleteOneBlock, Tool::DeleteOneBlock}, {kCmdAddInput, Tool::AddInput},
    {kCmdAddOutput, Tool::AddOutput},           {kCmdRemoveInput, Tool::RemoveInput},
    {kCmdRemoveOutput, Tool::RemoveOutput},     {kCmdToggleControl, Tool::ToggleControl},
    {kCmdRename, Tool::Rename},                 {kCmdPlotSettingsTool, Tool::Parameters},
    {kCmdLinearizationPick, Tool::LinearizationPick},
};

}  // namespace

DiagramArea::DiagramArea(QWidget* parent) : QObject(parent) {
    // The view is a child of the parent widget, not of this object, so Qt deletes it with that
    // widget.
    view_ = new LevelView(parent);
    view_->setObjectName("levelView");
    widget_ = view_;
    connect(view_, &LevelView::statusMessage, this, &DiagramArea::statusMessage);
    connect(view_, &LevelView::toolEnded, this, &DiagramArea::toolEnded);
    connect(view_, &LevelView::modelChanged, this, &DiagramArea::modelChanged);
    connect(view_, &LevelView::levelChanged, this, &DiagramArea::levelChanged);
    connect(view_, &LevelView::connectorPicked, this, &DiagramArea::connectorPicked);
}

void DiagramArea::reload() { view_->reloadLevel(); }
void DiagramArea::repositionLostBlocks() { view_->repositionLostBlocks(); }
void DiagramArea::invalidateBlock(dvx::Node* block) { view_->invalidateBlock(block); }
void DiagramArea::beginPlacing(const dvx::BlockType* type) { view_->beginPlacing(type); }
void DiagramArea::beginPaste() { view_->beginPaste(); }
// Reduces the returned block pointer to whether a copy was made.
bool DiagramArea::beginPlacingCopy(dvx::Node* original) { return view_->beginPlacingCopy(original) != nullptr; }

// An unknown command returns false before setTool is reached, so the tool armed earlier stays
// armed.
bool DiagramArea::armTool(int command) {
    // 0: back to the pointer.
    if (command == 0) {
        view_->setTool(Tool::Pointer);
        return true;
    }
    for (const ToolCommand& t : kTools) {
        if (t.command != command) continue;
        view_->setTool(t.tool);
        return true;
    }
    return false;
}

int DiagramArea::armedToolCommand() const {
    const Tool tool = view_->tool();
    for (const ToolCommand& t : kTools)
        if (t.tool == tool) return t.command;
    // Tool::Pointer has no row in the table, so the plain pointer ends up here as 0, the same
    // number that armTool takes to select it.
    return 0;
}

bool DiagramArea::zoomIn() { return view_->zoomIn(); }
bool DiagramArea::zoomOut() { return view_->zoomOut(); }
void DiagramArea::setPresentationMode(bool on) { view_->setPresentationMode(on); }
// The copy and the view are set together; change the switch through this method, or widePens()
// will no longer match the canvas. setStraightWires follows the same rule.
void DiagramArea::setWidePens(bool on) {
    widePens_ = on;
    view_->setWidePens(on);
}
bool DiagramArea::widePens() const { return widePens_; }
void DiagramArea::setStraightWires(bool on) {
    straight_ = on;
    view_->setStraightWires(on);
}
bool DiagramArea::straightWires() const { return straight_; }
void DiagramArea::applyAppearance() { view_->applyAppearance(); }


}  // namespace dvx::ui
