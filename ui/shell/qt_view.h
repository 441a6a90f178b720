// The window as the core's view (model/util/view.h): the canvas part goes
// to the level view (CanvasView), the frame, menus, file dialogs, control
// panel and block dialogs to the main window and the dialogs module.
// Owned by the main window; the program installs it with installView().
#pragma once

#include "ui/canvas/canvas_view.h"

namespace dvx::ui {

class MainWindow;

class QtView final : public CanvasView {
public:
    explicit QtView(MainWindow& window);

    void afterCommand() override;
    void showTitle(const std::string& title) override;
    void editMenuChanged(const EditMenuState& state) override;
    void recentFilesChanged() override;
    void setRunMenus(bool running) override;
    void mainWindowClosing() override;
    std::string chooseFileToOpen(const char* title, bool* readOnly) override;
    std::string chooseFileToSave(const std::string& current) override;
    bool openBlockDialog(Node* block) override;
    bool askCompoundName(Node* compound) override;
    bool controlPanelOpen() override;
    void controlPanelShowTime(double time, int seconds) override;
    void controlPanelNotify(int command) override;
    void refreshDisplays() override;

private:
    MainWindow& window_;
};

}  // namespace dvx::ui
