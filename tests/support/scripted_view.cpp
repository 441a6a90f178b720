/*
 * Logs each request before answering it, so a test can check what was asked even when the answer
 * is the empty one that stands for a cancelled dialog.
 */
#include "support/scripted_view.h"

namespace dvx::test {

namespace {
std::string takeFront(std::deque<std::string>& queue) {
    if (queue.empty()) return {};
    std::string front = queue.front();
    queue.pop_front();
    return front;
}
}  // namespace

std::string ScriptedView::chooseFileToOpen(const char* title, bool*) {
    openTitles.emplace_back(title ? title : "");
    return takeFront(filesToOpen);
}

std::string ScriptedView::chooseFileToSave(const std::string& current) {
    saveOffers.push_back(current);
    return takeFront(filesToSave);
}

bool ScriptedView::openBlockDialog(Node* block) {
    dialogBlocks.push_back(block);
    // Calling an empty std::function throws, so it is tested first.
    return blockDialog ? blockDialog(block) : false;
}

}  // namespace dvx::test
