#include "ui/shell/qt_view.h"

#include <QTimer>

#include "blocks/display_blocks.h"
#include "model/edit_menu.h"
#include "ui/canvas/level_view.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/shell/control_panel.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/file_dialogs.h"
#include "ui/shell/main_window.h"

namespace dvx::ui {

QtView::QtView(MainWindow& window) : window_(window) {}

// The canvas part finishes first, so the window's own follow-up comes after it.
void QtView::afterCommand() {
    CanvasView::afterCommand();
    window_.commandDone();
}

// The core's title names the product and the whole path (the printed
// page's title); the frame shows the file name with its modified mark.
void QtView::showTitle(const std::string&) { window_.showDiagramTitle(); }

void QtView::editMenuChanged(const EditMenuState&) { window_.refreshMenus(); }

void QtView::recentFilesChanged() { window_.rebuildRecentFiles(); }

void QtView::setRunMenus(bool running) { window_.setRunning(running); }

void QtView::mainWindowClosing() {
    // Exit succeeded: the frame closes once the command is done.
    window_.controlPanel()->hide();
    // The zero timer lets the running command return before the window closes. With the window as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, &window_, [w = &window_] { w->close(); });
}

std::string QtView::chooseFileToOpen(const char* title, bool* readOnly) {
    // The ui:: prefix is needed: without it the name would find this member instead of the dialog
    // function.
    return ui::chooseFileToOpen(&window_, title, readOnly);
}

std::string QtView::chooseFileToSave(const std::string& current) { return ui::chooseFileToSave(&window_, current); }

bool QtView::openBlockDialog(Node* block) { return ui::openBlockDialog(block, false, &window_); }

bool QtView::askCompoundName(Node* compound) { return ui::askCompoundName(compound, &window_); }

bool QtView::controlPanelOpen() { return window_.controlPanel()->isVisible(); }

void QtView::controlPanelShowTime(double time, int seconds) { window_.controlPanel()->showTime(time, seconds); }

void QtView::controlPanelNotify(int command) { window_.controlPanel()->notify(command); }

// There may be no level view, and then the display blocks alone are redrawn.
void QtView::refreshDisplays() {
    redrawAllDisplays();
    if (LevelView* view = levelView()) view->viewport()->update();
}

}  // namespace dvx::ui
