// The frame window "Dravex": the menus, the diagram area, the status bar
// and the control panel. Commands from menus, keys and the control panel
// all go through runCommand, which dispatches them through the command
// table at the recovery point and then brings the menus up to date.
//
// Menu state:
//   idle     everything per its own rule; Stop greyed
//   running  File, Blocks, View, Help (and the Library menu) greyed; in
//            Simulate Go, Continue and Simulation Setup greyed, Stop
//            enabled; Edit keeps its own enabling; the analysis menu
//            follows its rule (ordered diagram, idle, a selection)
// Check marks: Control Panel (open), Presentation, Status Bar, the armed
// Edit tool.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;

namespace dvx::ui {

class BlockLibraryPanel;
class ControlPanel;
class DiagramArea;
class QtHost;
class QtView;
class StatusFields;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QtHost& host);
    ~MainWindow() override;

    // Dispatches `command` (menus, keys, panel). Returns the unwind code.
    int runCommand(int command);

    QAction* action(int command) const;
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* editMenu() const { return editMenu_; }
    QMenu* simulateMenu() const { return simulateMenu_; }
    QMenu* blocksMenu() const { return blocksMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QMenu* analysisMenu() const { return analysisMenu_; }
    QMenu* libraryMenu() const { return libraryMenu_; }
    QMenu* vectorMenu() const { return vectorMenu_; }
    // The Blocks menu item that places `typeName` ("gain"), with its sub-menu.
    QAction* blockAction(const QString& typeName) const;

    StatusFields* statusFields() const { return fields_; }
    ControlPanel* controlPanel() const { return panel_; }
    BlockLibraryPanel* libraryPanel() const { return library_; }
    DiagramArea* diagramArea() const { return area_; }
    bool running() const { return running_; }
    // The core's view of this window (installView it).
    QtView* view() const { return view_.get(); }
    // After every dispatched command: menus up to date, the frame closed
    // when Exit succeeded.
    void commandDone();

    // Recomputes enabling and check marks (after every command), and the
    // title's modified mark.
    void refreshMenus();
    // The title from the current diagram ("tank.dvx[*]"), its full path as
    // the File menu's tooltip and in the status bar.
    void showDiagramTitle();
    // The status bar's label with the diagram's full path.
    QLabel* pathLabel() const { return pathLabel_; }
    // The run control's menu hook.
    void setRunning(bool running);
    void toggleControlPanel();
    void setStatusBarShown(bool shown);
    void setPresentation(bool on);
    void rebuildRecentFiles();
    void rebuildBlocksMenu();
    void rebuildLibraryMenu();
    // Adds the linear-analysis library's menu as the fifth menu.
    QMenu* addAnalysisMenu(const QString& title);
    void addVectorMenu();

    // Placement: restore from the settings before the first show; show as
    // the start-up flags and the "maximized" key say.
    void restorePlacement();
    void showAtStartUp(unsigned startupFlags);

protected:
    // The frame's keys on the canvas: Enter presses and releases the left
    // button where the pointer is; the arrow keys move the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void buildMenus();
    void buildKeys();
    QAction* makeAction(QMenu* menu, int command, const char* text, const std::vector<const char*>& keys,
                        bool checkable);
    void mirrorBlocksModel(QMenu* menu, int modelIndex, bool top);
    void applyEditState();
    bool frameKey(QKeyEvent* e);
    bool placementEventsWanted() const;

    QtHost& host_;
    std::map<int, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* simulateMenu_ = nullptr;
    QMenu* blocksMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* analysisMenu_ = nullptr;
    QMenu* libraryMenu_ = nullptr;
    QMenu* vectorMenu_ = nullptr;
    std::vector<QAction*> recentActions_;
    QAction* recentSeparator_ = nullptr;
    std::map<QString, QAction*> blockActions_;
    int blocksRevision_ = -1;
    int libraryRevision_ = -1;
    StatusFields* fields_ = nullptr;
    QLabel* pathLabel_ = nullptr;
    ControlPanel* panel_ = nullptr;
    BlockLibraryPanel* library_ = nullptr;
    DiagramArea* area_ = nullptr;
    std::unique_ptr<QtView> view_;
    bool running_ = false;
    bool fillingScreen_ = false;   // sizing itself without a window manager
};

}  // namespace dvx::ui
