// A view for tests: records what the core shows and answers the file
// dialogs from queues (empty queue: cancelled, like the headless view).
// Tests install one with setView(&v); the test main puts the headless view
// back after every test.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model/util/view.h"

namespace dvx::test {

class ScriptedView : public HeadlessView {
public:
    void showTitle(const std::string& title) override { titles.push_back(title); }
    void editMenuChanged(const EditMenuState&) override { ++editMenuUpdates; }
    void recentFilesChanged() override { ++recentFileUpdates; }
    void afterCommand() override { ++commandsEnded; }
    void mainWindowClosing() override { ++windowClosings; }
    void setRunMenus(bool running) override { runMenus.push_back(running); }
    std::string chooseFileToOpen(const char* title, bool* readOnly) override;
    std::string chooseFileToSave(const std::string& current) override;
    // The block dialog runs `blockDialog` when set (cancelled otherwise).
    bool openBlockDialog(Node* block) override;

    std::deque<std::string> filesToOpen;    // answers of chooseFileToOpen
    std::deque<std::string> filesToSave;    // answers of chooseFileToSave
    std::function<bool(Node*)> blockDialog;

    std::vector<std::string> titles;
    std::vector<std::string> openTitles;    // titles the open dialog had
    std::vector<std::string> saveOffers;    // names the save dialog started from
    std::vector<Node*> dialogBlocks;
    std::vector<bool> runMenus;
    int editMenuUpdates = 0;
    int recentFileUpdates = 0;
    int commandsEnded = 0;
    int windowClosings = 0;
};

}  // namespace dvx::test
