// The view: everything the core asks of a user interface.
//
// Where the host (model/util/host.h) is the small set of services any
// front end provides (message boxes, the status line, repainting, the
// clipboard), the view is the window itself: the canvas that mirrors the
// level being edited, the title and menus, the file dialogs, the block
// dialogs, the control panel and the displays. The core calls it and never
// the other way round; the window implements every method, so the compiler
// checks that nothing is left out.
//
// Batch runs and tests use HeadlessView: nothing is shown, every dialog
// counts as cancelled, the font is measured by the headless rule. Tests that
// want to see one call derive from HeadlessView and override it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvx {

struct Node;
struct EditMenuState;

class View {
public:
    virtual ~View() = default;

    // Canvas ---------------------------------------------------------------
    // Block windows exist only for the members of the level being edited:
    // create / destroy the window of one block.
    virtual void showBlock(Node* block) = 0;
    virtual void hideBlock(Node* block) = 0;
    // Create / destroy the connector windows of an opened compound on the
    // canvas edges.
    virtual void showCompoundConnectors(Node* compound) = 0;
    virtual void hideCompoundConnectors(Node* compound) = 0;
    // The level's scroll state after opening or leaving a level: horizontal
    // position and range, vertical position and range, two spare values.
    virtual void applyScroll(const std::int32_t* scrollState) = 0;
    // Scrolling back to the origin (New).
    virtual void resetScroll() = 0;
    // After every dispatched command (the canvas refreshes the connector
    // tabs of the current level).
    virtual void afterCommand() = 0;

    // Frame, menus ----------------------------------------------------------
    // The window title changed ("Dravex - name::compound").
    virtual void showTitle(const std::string& title) = 0;
    // The Edit menu's items changed state.
    virtual void editMenuChanged(const EditMenuState& state) = 0;
    // The recent-file entries of the File menu changed (rebuild 90..93).
    virtual void recentFilesChanged() = 0;
    // A run started (true: grey the menus a run forbids) or ended.
    virtual void setRunMenus(bool running) = 0;
    // The main window is being destroyed (Exit, end of a batch run), after
    // the diagram was deleted.
    virtual void mainWindowClosing() = 0;

    // Dialogs --------------------------------------------------------------
    // File dialog for Open and Add: the chosen path, "" when cancelled;
    // `readOnly` is set when the read-only box was ticked.
    virtual std::string chooseFileToOpen(const char* title, bool* readOnly) = 0;
    // File dialog for Save As, starting from `current`: "" when cancelled.
    virtual std::string chooseFileToSave(const std::string& current) = 0;
    // The block's own dialog (import, export, map setup ...): true when it
    // was left with OK.
    virtual bool openBlockDialog(Node* block) = 0;
    // The name of a new compound ("Compound &Name"): sets the block's name
    // and returns true, or false when cancelled.
    virtual bool askCompoundName(Node* compound) = 0;
    // Add mode: the variables set aside because their names clash with the
    // diagram's. True when the view resolved them; false leaves the core's
    // rule (each is linked again, which reports it and removes its wire).
    virtual bool resolveVariableConflicts(const std::vector<Node*>& setAside) = 0;

    // Control panel, displays ------------------------------------------------
    virtual bool controlPanelOpen() = 0;
    // The panel's time fields: the simulation time and the wall seconds.
    virtual void controlPanelShowTime(double time, int seconds) = 0;
    // A Simulate command the panel mirrors (Reset).
    virtual void controlPanelNotify(int command) = 0;
    // Every display redraws (the time was set back).
    virtual void refreshDisplays() = 0;

    // Fonts -----------------------------------------------------------------
    // Measures the diagram font (stored size as in the diagram file, face).
    // False when the view cannot: the headless rule applies.
    virtual bool measureFont(int sizeValue, const std::string& face, int* charWidth,
                             int* charHeight) = 0;
};

// No window: nothing shown, dialogs cancelled, the Compound name asked of
// the host (whose batch answer is Cancel), fonts by the headless rule.
class HeadlessView : public View {
public:
    void showBlock(Node*) override {}
    void hideBlock(Node*) override {}
    void showCompoundConnectors(Node*) override {}
    void hideCompoundConnectors(Node*) override {}
    void applyScroll(const std::int32_t*) override {}
    void resetScroll() override {}
    void afterCommand() override {}
    void showTitle(const std::string&) override {}
    void editMenuChanged(const EditMenuState&) override {}
    void recentFilesChanged() override {}
    void setRunMenus(bool) override {}
    void mainWindowClosing() override {}
    std::string chooseFileToOpen(const char*, bool*) override { return {}; }
    std::string chooseFileToSave(const std::string&) override { return {}; }
    bool openBlockDialog(Node*) override { return false; }
    bool askCompoundName(Node* compound) override;
    bool resolveVariableConflicts(const std::vector<Node*>&) override { return false; }
    bool controlPanelOpen() override { return false; }
    void controlPanelShowTime(double, int) override {}
    void controlPanelNotify(int) override {}
    void refreshDisplays() override {}
    bool measureFont(int, const std::string&, int*, int*) override { return false; }
};

// The installed view; a HeadlessView until the window installs itself.
View& view();

// Installs `v` (not owned). nullptr restores the headless view.
void setView(View* v);

}  // namespace dvx
