/*
 * Builds the frame with its menus, keys, status bar and panels, and keeps them in step with the
 * diagram and the run. Menu items, key-only actions and the control panel's buttons all hand a
 * command number to runCommand, which passes it to the command dispatch. refreshMenus sets what is
 * enabled and ticked from the state kept elsewhere, so that state must be changed before it is
 * called. An application-wide key filter lets Enter and the arrow keys act as the mouse, and move
 * and resize events save the frame's placement.
 */
#include "ui/shell/main_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStatusBar>

#include "model/util/command_numbers.h"
#include "app/command_table.h"
#include "app/message_loop.h"
// The recent-file record has a member named like a Qt keyword.
#pragma push_macro("slots")
#undef slots
#include "app/recent_files.h"
#pragma pop_macro("slots")
#include "model/shell_state.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "model/catalogue/library_menu.h"
#include "engine/compiled_run.h"
#include "engine/execution_lists.h"
#include "engine/run_state.h"
#include "files/window_placement_settings.h"
#include "model/blocks.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/selection.h"
#include "ui/canvas/view_settings.h"
#include "ui/shell/block_library_panel.h"
#include "ui/shell/control_panel.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "ui/shell/qt_host.h"
#include "ui/shell/qt_view.h"
#include "ui/shell/status_fields.h"
#include "ui/shell/window_title.h"

namespace dvx::ui {

namespace {

// Menu texts carry the accelerator after a tab; Qt shows the shortcut of
// the action there itself.
QString menuText(const char* text) {
    QString t = QString::fromUtf8(text);
    const int tab = t.indexOf('\t');
    return tab < 0 ? t : t.left(tab);
}

// The part after the tab, "Ctrl+S" for "&Save\tCtrl+S", or an empty string when the text has no
// tab.
QString shownAccelerator(const char* text) {
    QString t = QString::fromUtf8(text);
    const int tab = t.indexOf('\t');
    return tab < 0 ? QString() : t.mid(tab + 1);
}

// Minimized is tested first because a window minimized from the maximized state carries both
// marks.
FrameShowState showState(const QWidget* w) {
    if (w->isMinimized()) return FrameShowState::minimized;
    if (w->isMaximized()) return FrameShowState::maximized;
    return FrameShowState::restored;
}

// The analysis menu's rule: the diagram has been ordered, no run, a selection.
bool analysisMenuEnabled() {
    const ExecutionLists& l = executionLists();
    // One non-empty list is enough: a diagram with only state blocks listed counts as ordered too.
    const bool ordered = l.executionList.curSize > 0 || l.stateBlocks.curSize > 0;
    return ordered && !runState().active && selectionSize() > 0;
}

}  // namespace

// The order matters: refreshMenus reads the diagram area, the control panel and the library panel
// and looks up menu actions, so all of these must exist before its first call. The key filter is
// installed last, when everything it may reach is in place.
MainWindow::MainWindow(QtHost& host) : host_(host) {
    setObjectName("Dravex");
    area_ = new DiagramArea(this);
    setCentralWidget(area_->widget());
    fields_ = new StatusFields(this);
    statusBar()->addWidget(fields_, 1);
    pathLabel_ = new QLabel(this);
    pathLabel_->setObjectName("diagramPath");
    pathLabel_->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(pathLabel_);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->hide();
    panel_ = new ControlPanel(this);
    panel_->sendCommand = [this](int command) { runCommand(command); };
    connect(panel_, &ControlPanel::closed, this, [this] { refreshMenus(); });
    library_ = new BlockLibraryPanel(this);
    addDockWidget(Qt::LeftDockWidgetArea, library_);
    library_->hide();
    buildMenus();
    buildKeys();
    connect(area_, &DiagramArea::statusMessage, this, [this](const QString& text) {
        statusBar()->showMessage(text, 4000);
    });
    connect(area_, &DiagramArea::toolEnded, this, [this] { refreshMenus(); });
    connect(area_, &DiagramArea::modelChanged, this, [this] {
        // The modified mark is set before refreshMenus, which copies it to the window.
        setDiagramModified(true);
        fields_->invalidate(kStatusBlocks);
        refreshMenus();
    });
    connect(area_, &DiagramArea::levelChanged, this, [] { updateTitle(); });
    view_ = std::make_unique<QtView>(*this);
    view_->setLevelView(area_->levelView());
    showDiagramTitle();
    refreshMenus();
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

// Makes the action for one command and ties the number to it in three places: the object name, the
// action's data, which refreshMenus uses to grey commands nobody handles, and the actions_ map
// behind action(). A second action for the same command would replace the first in the map.
QAction* MainWindow::makeAction(QMenu* menu, int command, const char* text,
                                const std::vector<const char*>& keys, bool checkable) {
    auto* a = new QAction(menuText(text), this);
    a->setObjectName(QString("command%1").arg(command));
    a->setData(command);
    QList<QKeySequence> sequences;
    for (const char* key : keys) sequences << QKeySequence(QString::fromUtf8(key));
    if (!sequences.isEmpty()) {
        // The key the menu shows first, the desktop's own key after it.
        const QString shown = shownAccelerator(text);
        if (!shown.isEmpty()) a->setShortcutVisibleInContextMenu(true);
        a->setShortcuts(sequences);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setCheckable(checkable);
    a->setStatusTip(QString::fromStdString(commandHelpText(command)));
    connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    if (menu) menu->addAction(a);
    // Adding the action to the window as well lets its shortcut work independently of the menu,
    // and covers a null menu.
    addAction(a);
    actions_[command] = a;
    return a;
}

// Turns the menu tables into menus, with command 0 standing for a separator and entries with items
// of their own becoming submenus. The five menu pointers set in the switch are used afterwards
// without a null check, so the tables must hold each of those menus.
void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    for (const TopMenuTable& table : menuTables()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(table.title));
        menu->setObjectName(QString(table.title).remove('&') + "Menu");
        for (const MenuEntry& e : table.entries) {
            if (!e.items.empty()) {
                QMenu* sub = menu->addMenu(menuText(e.text));
                sub->setObjectName(QString(e.text).remove('&').remove(' ') + "Menu");
                for (const MenuEntry& s : e.items) {
                    if (s.command == 0) sub->addSeparator();
                    else makeAction(sub, s.command, s.text, s.keys, s.checkable);
                }
                continue;
            }
            if (e.command == 0) {
                menu->addSeparator();
                continue;
            }
            makeAction(menu, e.command, e.text, e.keys, e.checkable);
        }
        switch (table.menu) {
        case TopMenu::File: fileMenu_ = menu; break;
        case TopMenu::Edit: editMenu_ = menu; break;
        case TopMenu::Simulate: simulateMenu_ = menu; break;
        case TopMenu::View: viewMenu_ = menu; break;
        case TopMenu::Help: helpMenu_ = menu; break;
        }
    }
    blocksMenu_ = new QMenu("&Blocks", this);
    blocksMenu_->setObjectName("BlocksMenu");
    // Placed just before View, so viewMenu_ must be set by now.
    bar->insertMenu(viewMenu_->menuAction(), blocksMenu_);
    rebuildBlocksMenu();
    rebuildRecentFiles();
    // Menus that drop down show the help text of their highlighted item.
    for (QMenu* m : {fileMenu_, editMenu_, simulateMenu_, blocksMenu_, viewMenu_, helpMenu_})
        m->setToolTipsVisible(false);
}

void MainWindow::buildKeys() {
    for (const MenuEntry& e : keyOnlyCommands()) {
        auto* a = new QAction(this);
        a->setObjectName(QString("key%1").arg(e.command));
        QList<QKeySequence> sequences;
        for (const char* key : e.keys) sequences << QKeySequence(QString::fromUtf8(key));
        a->setShortcuts(sequences);
        a->setShortcutContext(Qt::WindowShortcut);
        const int command = e.command;
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
        addAction(a);
        // Menu items come first: when a menu already has the command, the key action is stored
        // 100000 higher, so action(57) still finds the menu item and the key's action sits at
        // 100057. This relies on buildMenus having run before buildKeys.
        if (!actions_.count(command)) actions_[command] = a;
        else actions_[command + 100000] = a;
    }
}

// Null for an unknown command. Commands that refreshMenus looks up without a test must therefore
// stay in the tables.
QAction* MainWindow::action(int command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* MainWindow::blockAction(const QString& typeName) const {
    auto it = blockActions_.find(typeName);
    return it == blockActions_.end() ? nullptr : it->second;
}

// Copies one level of the menu model and calls itself for each submenu. With top set, modelIndex
// is not used; below that it is the model's submenu index, where a negative item.subMenu means a
// plain item. These actions go into blockActions_ by type name and not into actions_, so action()
// does not find them.
void MainWindow::mirrorBlocksModel(QMenu* menu, int modelIndex, bool top) {
    const MenuModel& model = top ? dvx::blocksMenu() : blocksSubMenu(modelIndex);
    for (const MenuItem& item : model.items) {
        if (item.subMenu >= 0) {
            QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
            sub->setObjectName(QString::fromStdString(item.text).remove('&') + "Group");
            mirrorBlocksModel(sub, item.subMenu, false);
            continue;
        }
        auto* a = menu->addAction(QString::fromStdString(item.text));
        const int command = item.command;
        a->setData(command);
        a->setObjectName(QString("command%1").arg(command));
        a->setStatusTip(QString::fromStdString(commandHelpText(command)));
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
        // A command without a block type, or a type without a name, still gets its menu item but
        // cannot be found through blockAction.
        if (const BlockType* type = typeForCommand(command); type && type->name)
            blockActions_[QString::fromUtf8(type->name)] = a;
    }
}

void MainWindow::rebuildBlocksMenu() {
    if (!blocksMenuBuilt()) buildBlocksMenu();
    // Taken after a build that may just have happened, so that refreshMenus does not see a
    // difference and rebuild again.
    blocksRevision_ = blocksMenuRevision();
    blocksMenu_->clear();
    // clear() deletes the item actions the menu owns, so the map must be emptied with it or
    // blockAction would hand out dangling pointers.
    blockActions_.clear();
    mirrorBlocksModel(blocksMenu_, -1, true);
}

void MainWindow::addVectorMenu() {
    // The menu is made once, when the model first has it; later calls from refreshMenus end here
    // and do not refill it.
    if (vectorMenu_ || !vectorMenuPresent()) return;
    vectorMenu_ = new QMenu(QString::fromStdString(vectorBlocksMenu().title), this);
    vectorMenu_->setObjectName("VectorBlocksMenu");
    for (const MenuItem& item : vectorBlocksMenu().items) {
        auto* a = vectorMenu_->addAction(QString::fromStdString(item.text));
        const int command = item.command;
        a->setStatusTip(QString::fromStdString(commandHelpText(command)));
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    menuBar()->insertMenu(viewMenu_->menuAction(), vectorMenu_);
}

void MainWindow::rebuildLibraryMenu() {
    // Recorded before the early return too, so that a diagram without a Library menu does not
    // bring refreshMenus back here each time.
    libraryRevision_ = libraryMenuRevision();
    if (!libraryMenuPresent()) {
        if (libraryMenu_) {
            // The menu leaves the bar at once but is deleted only when control returns to the
            // event loop. Clearing the pointer keeps refreshMenus off it meanwhile and lets a
            // later diagram start a new one.
            menuBar()->removeAction(libraryMenu_->menuAction());
            libraryMenu_->deleteLater();
            libraryMenu_ = nullptr;
        }
        return;
    }
    if (!libraryMenu_) {
        libraryMenu_ = new QMenu(QString::fromStdString(dvx::libraryMenu().title), this);
        libraryMenu_->setObjectName("LibraryMenu");
        menuBar()->insertMenu(helpMenu_->menuAction(), libraryMenu_);
    }
    libraryMenu_->clear();
    for (const MenuItem& item : dvx::libraryMenu().items) {
        // The block's own name: the diagram file gives it after the mark.
        QString text = QString::fromStdString(item.text);
        const int id = libraryBlockIdForCommand(item.command);
        // Ids run from 1 to curSize inclusive. With 40 nodes, id 41 is not looked up and the item
        // keeps the model's text, as does a block whose name is null or empty.
        if (id >= 1 && id <= modelState().globalNodes.curSize)
            if (const Node* block = blockById(id); block && block->name && *block->name)
                text = QString::fromUtf8(block->name);
        auto* a = libraryMenu_->addAction(text);
        const int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
}

QMenu* MainWindow::addAnalysisMenu(const QString& title) {
    // A second call returns the existing menu and ignores its title.
    if (analysisMenu_) return analysisMenu_;
    analysisMenu_ = new QMenu(title, this);
    analysisMenu_->setObjectName("AnalysisMenu");
    // The fifth menu of the frame.
    const QList<QAction*> top = menuBar()->actions();
    // Index 4 is the fifth place: with six menus on the bar the new one goes before the fifth,
    // while with four or fewer it is appended.
    if (top.size() > 4) menuBar()->insertMenu(top[4], analysisMenu_);
    else menuBar()->addMenu(analysisMenu_);
    return analysisMenu_;
}

void MainWindow::rebuildRecentFiles() {
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        // Deletion waits for the event loop, so a rebuild started from one of these items does not
        // destroy the action that is still sending its signal.
        a->deleteLater();
    }
    recentActions_.clear();
    const std::vector<std::string> texts = recentFileMenuTexts();
    // The separator is made at the first non-empty list and then kept, so items appended later
    // always land below it.
    if (texts.empty()) return;
    // The items follow a separator after the twelve fixed items.
    if (!recentSeparator_) recentSeparator_ = fileMenu_->addSeparator();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // Numbers follow the list order: the third file, k = 2, gets kCmdFirstRecentFile + 2. The
        // number is not stored as the action's data, so the test for unhandled commands in
        // refreshMenus passes these items by.
        const int command = kCmdFirstRecentFile + static_cast<int>(k);
        auto* a = fileMenu_->addAction(QString::fromStdString(texts[k]));
        a->setObjectName(QString("command%1").arg(command));
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
        recentActions_.push_back(a);
    }
}

int MainWindow::runCommand(int command) { return dispatchAtRecoveryPoint(command); }

void MainWindow::commandDone() {
    if (shellState().quitRequested) {
        // Exit succeeded (or a fatal unwind closed the main window).
        if (isVisible()) close();
        return;
    }
    refreshMenus();
}

// Enables the Edit items from one snapshot of the edit state and names the undo and redo steps. It
// must run after refreshMenus has enabled the whole Edit menu, or its answers would be
// overwritten.
void MainWindow::applyEditState() {
    const EditMenuState s = editMenuState();
    const std::pair<int, bool> rules[] = {
        {kCmdCut, s.cut},     {kCmdCopy, s.copy},   {kCmdClear, s.clear},
        {kCmdRotate, s.rotate}, {kCmdCreateCompound, s.createCompound},
        {kCmdPaste, s.paste}, {kCmdUndo, s.undo}, {kCmdRedo, s.redo},
    };
    for (const auto& [command, enabled] : rules)
        if (QAction* a = action(command)) a->setEnabled(enabled);
    // "Undo Move", "Redo Paste": the items name the step they take.
    for (const auto& [command, itemText] : {std::pair{kCmdUndo, s.undoText}, std::pair{kCmdRedo, s.redoText}}) {
        QAction* a = action(command);
        // An empty text leaves the item's present wording alone. "Undo Move\tCtrl+Z" becomes "Undo
        // Move", as the action shows its own shortcut.
        if (!a || itemText.empty()) continue;
        const QString text = QString::fromStdString(itemText);
        const int tab = text.indexOf('\t');
        a->setText((tab < 0 ? text : text.left(tab)).trimmed());
    }
}

// Works in layers, each overriding the one before: rebuild menus whose model changed, enable
// everything, apply the run and edit rules, then grey what nobody handles. Rebuilding comes first
// so that new items get the rules too. Ticks are set last from the actual state, whatever a click
// on a checkable item left behind.
void MainWindow::refreshMenus() {
    // The menus the model keeps (Blocks with its add-on groups, the
    // diagram's Library menu, Vector Blocks) first.
    if (blocksMenuRevision() != blocksRevision_) rebuildBlocksMenu();
    if (libraryMenuRevision() != libraryRevision_) rebuildLibraryMenu();
    if (vectorMenuPresent()) addVectorMenu();
    setWindowModified(diagramModified());
    const bool run = runState().active;
    running_ = run;
    // Items of the Edit and Simulate menus without a rule of their own are
    // enabled; the rules below then apply.
    for (QMenu* m : {editMenu_, simulateMenu_})
        for (QAction* a : m->actions()) a->setEnabled(true);
    // Edit and Simulate are left out because Stop has to be reachable during a run; their items
    // are greyed one by one instead.
    for (QMenu* m : {fileMenu_, blocksMenu_, viewMenu_, helpMenu_})
        m->menuAction()->setEnabled(!run);
    if (libraryMenu_) libraryMenu_->menuAction()->setEnabled(!run);
    if (vectorMenu_) vectorMenu_->menuAction()->setEnabled(!run);
    // Actions of greyed menus keep working through their keys otherwise.
    for (QMenu* m : {fileMenu_, viewMenu_, helpMenu_})
        for (QAction* a : m->actions()) a->setEnabled(!run);
    for (QAction* a : blocksMenu_->actions()) a->setEnabled(!run);
    action(kCmdGo)->setEnabled(!run);
    action(kCmdContinue)->setEnabled(!run);
    action(kCmdSimulationSetup)->setEnabled(!run);
    action(kCmdStop)->setEnabled(run);
    applyEditState();
    // An item whose command nothing in this program handles is greyed.
    for (QMenu* m : {fileMenu_, editMenu_, simulateMenu_, viewMenu_, helpMenu_})
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->data().isValid() && !commandRegistered(a->data().toInt()))
                a->setEnabled(false);
    if (analysisMenu_) analysisMenu_->menuAction()->setEnabled(analysisMenuEnabled());
    const unsigned view = shellState().viewFlags;
    action(kCmdViewParameters)->setChecked(viewSettings().has(kPrefViewBlockParameters));
    action(kCmdStraightWires)->setChecked(viewSettings().straightWires);
    action(kCmdCompiledRun)->setChecked(compiledRunOptions().enabled);
    action(kCmdPresentation)->setChecked(view & kViewPresentation);
    action(kCmdStatusBar)->setChecked(view & kViewStatusBar);
    action(kCmdControlPanel)->setChecked(panel_->isVisible());
    library_->refresh();
    // Only the panel's contents are greyed, so during a run it can still be moved or closed.
    library_->widget()->setEnabled(!run);
    action(kCmdBlockLibrary)->setChecked(library_->isVisible());
    const int armed = area_->armedToolCommand();
    // At most one of these tools is ticked; with no tool armed the number is 0 and all of them are
    // cleared.
    for (int command : {kCmdRename, kCmdAddInput, kCmdAddOutput, kCmdRemoveInput, kCmdRemoveOutput,
                        kCmdDeleteOneBlock, kCmdToggleControl, kCmdDissolveTool})
        action(command)->setChecked(command == armed);
    // Keys of the fixed menus follow the items; F10 follows Go.
    if (QAction* f10 = action(kCmdSingleStep)) f10->setEnabled(!run);
}

void MainWindow::showDiagramTitle() {
    setWindowTitle(currentWindowTitle());
    setWindowModified(diagramModified());
    const QString path = currentDiagramPath();
    // An untitled diagram has no path: its name instead.
    fileMenu_->menuAction()->setToolTip(path.isEmpty() ? QString::fromStdString(currentFileName()) : path);
    pathLabel_->setText(path);
    pathLabel_->setToolTip(path);
}

// refreshMenus sets running_ again from runState().active, so the run state itself must have
// changed before this is called. The argument alone decides what the control panel is told.
void MainWindow::setRunning(bool running) {
    running_ = running;
    refreshMenus();
    // The panel is told 55 when a run starts and 56 when it ends.
    panel_->notify(running ? kCmdGo : kCmdStop);
    fields_->invalidate(kStatusTime);
}

void MainWindow::toggleControlPanel() {
    if (panel_->isVisible()) panel_->hide();
    else panel_->show();
    // Follows the show or hide because the menu tick is read from the panel's visibility.
    refreshMenus();
}

// Changes only what is on screen; the menu tick comes from the view flags, which the caller has to
// keep in step.
void MainWindow::setStatusBarShown(bool shown) {
    statusBar()->setVisible(shown);
    if (shown) fields_->update();
}

void MainWindow::setPresentation(bool on) { area_->setPresentationMode(on); }

// Keeps geometry changes the user did not make out of the saved placement: those before the frame
// is shown, those while quitting, and those while showAtStartUp fills the screen.
bool MainWindow::placementEventsWanted() const {
    return isVisible() && !shellState().quitRequested && !fillingScreen_;
}

void MainWindow::restorePlacement() {
    const WindowPlacementSettings p = readWindowPlacementSettings();
    // Width and height are used only as a pair: a stored 1024 by 0 gives 800 by 600, not 1024 by
    // 600.
    if (!isSystemChosenCoordinate(p.width) && !isSystemChosenCoordinate(p.height) && p.width > 0 && p.height > 0)
        resize(p.width, p.height);
    else
        resize(800, 600);
    // With either coordinate left to the system, neither is applied and the window system places
    // the frame.
    if (!isSystemChosenCoordinate(p.x) && !isSystemChosenCoordinate(p.y)) move(p.x, p.y);
}

// A request to start minimized wins over a stored maximized state.
void MainWindow::showAtStartUp(unsigned startupFlags) {
    const WindowPlacementSettings p = readWindowPlacementSettings();
    if (startupFlags & kStartMinimized) {
        showMinimized();
    } else if (p.maximized) {
        showMaximized();
        // Without a window manager (a bare X server) nobody maximizes the
        // frame: it fills the screen's free area itself and stays marked
        // maximized; the placement keys are left as they are.
        QTimer::singleShot(400, this, [this] {
            // The state is tested again because the frame may have been restored during the 400 ms
            // wait.
            if (!isMaximized() || !screen()) return;
            const QRect free = screen()->availableGeometry();
            // Nine tenths of the free area in both directions counts as maximized: on a screen
            // 1920 wide the frame must measure at least 1728.
            if (frameGeometry().width() * 10 >= free.width() * 9 && frameGeometry().height() * 10 >= free.height() * 9)
                return;
            // Set before the geometry changes, as the move and resize events that follow would
            // otherwise be saved. It stays on for another 500 ms to cover events that arrive late.
            fillingScreen_ = true;
            setGeometry(free);
            setWindowState(windowState() | Qt::WindowMaximized);
            QTimer::singleShot(500, this, [this] { fillingScreen_ = false; });
        });
    } else {
        show();
    }
}

void MainWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (!placementEventsWanted()) return;
    saveFrameMoved(showState(this), x(), y());
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (!placementEventsWanted()) return;
    // x() and y() include the window frame while width() and height() do not, which matches the
    // move() and resize() calls in restorePlacement, so a saved placement comes back unchanged.
    saveFrameSized(showState(this), x(), y(), width(), height());
}

namespace {

// Widgets that want Enter and the arrow keys for themselves.
bool takesTextKeys(const QWidget* w) {
    // Subclasses match as well: the block library's tree is an item view, so its own keyPressEvent
    // gets Enter. A null widget matches nothing.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

}  // namespace

// Sees the key events of the whole application and returns true only for those frameKey has used
// up. Keys for dialogs and floating panels pass through, as their window() is not this frame.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || !isActiveWindow()) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != w) return false;   // handled once, at the focus widget
    if (w && takesTextKeys(w)) return false;
    return frameKey(static_cast<QKeyEvent*>(event));
}

// Plays the mouse from the keyboard: Enter is the left button at the pointer, and the arrows move
// the pointer. True means the key is used up, which also holds for cases that do nothing, such as
// an arrow's release.
bool MainWindow::frameKey(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const bool press = e->type() == QEvent::KeyPress;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (e->modifiers() & Qt::AltModifier) return false;
        // Repeats are swallowed, so holding Enter is one long press until the key is released, and
        // the arrows can drag meanwhile.
        if (e->isAutoRepeat()) return true;
        const QPoint global = QCursor::pos();
        QWidget* target = QApplication::widgetAt(global);
        // With the pointer outside the frame the key is used up without a click.
        if (!target || target->window() != this) return true;
        const QPoint local = target->mapFromGlobal(global);
        // A release event reports the buttons still down afterwards, hence none.
        const Qt::MouseButtons buttons = press ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent mouse(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(local),
                          QPointF(global), Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(target, &mouse);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) return false;
        if (!press) return true;
        // A tap moves one pixel for exact aim, a held key four per repeat: a press followed by ten
        // repeats moves the pointer 41 pixels.
        const int step = e->isAutoRepeat() ? 4 : 1;
        QPoint d;
        if (e->key() == Qt::Key_Left) d.rx() = -step;
        else if (e->key() == Qt::Key_Right) d.rx() = step;
        else if (e->key() == Qt::Key_Up) d.ry() = -step;
        else d.ry() = step;
        // The window system reports the move to the widget under the
        // pointer, as if the mouse had moved.
        QCursor::setPos(QCursor::pos() + d);
        return true;
    }
    default:
        return false;
    }
}

// Closing from the window system runs the Exit command first and is refused unless that sets
// quitRequested. When the flag is already set, as when commandDone closes the frame, the question
// is not asked again.
void MainWindow::closeEvent(QCloseEvent* e) {
    if (!shellState().quitRequested) {
        // Exit: refused during a run, asks about unsaved changes.
        dispatchAtRecoveryPoint(kCmdExit);
        if (!shellState().quitRequested) {
            e->ignore();
            refreshMenus();
            return;
        }
    }
    // The control panel is a window of its own, so it is hidden along with the frame.
    panel_->hide();
    e->accept();
}

}  // namespace dvx::ui
