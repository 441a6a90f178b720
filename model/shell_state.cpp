/*
 * Holds one process-wide record of the document and session flags together with the last computed
 * title, and derives file names from the current one. The title is a cached string: it is rebuilt
 * only by updateTitle, so code that changes the file name, the recovered flag or the open
 * compounds must call that afterwards, or currentTitle and the view keep the old text.
 */
#include "model/shell_state.h"

#include "model/history.h"
#include "model/tree.h"
#include "model/util/host.h"
#include "model/util/messages.h"
#include "model/util/view.h"

namespace dvx {

namespace {

struct ShellRecord {
    ShellState state;
    std::string title = kProductName;
};

ShellRecord& record() {
    static ShellRecord r;
    return r;
}

}  // namespace

ShellState& shellState() { return record().state; }

void resetShellStateForTests() { record() = ShellRecord{}; }

void setDiagramModified(bool modified) {
    shellState().diagramModified = modified;
    // Only setting the flag is reported, and on every such call, even when it was already set;
    // clearing it reports nothing.
    if (modified) noteModelChanged();
}

bool diagramModified() { return shellState().diagramModified; }

const std::string& currentFileName() { return shellState().currentFileName; }

std::string::size_type extensionDot(const std::string& name) {
    const std::string::size_type slash = name.rfind('/');
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) return dot;
    // In "a.b/model" the dot at 1 lies before the slash at 3, so deriveFileName appends the
    // extension instead of cutting the folder name.
    if (slash != std::string::npos && dot < slash) return std::string::npos;
    return dot;
}

std::string deriveFileName(const std::string& name, const std::string& extension) {
    const std::string::size_type dot = extensionDot(name);
    if (dot == std::string::npos) return name + extension;
    return name.substr(0, dot) + extension;
}

std::string deriveFileName(const std::string& extension) {
    return deriveFileName(currentFileName(), extension);
}

std::string titleText() {
    std::string title = kProductName;
    const std::string& name = currentFileName();
    if (!name.empty()) title += "-" + name;
    if (shellState().diagramRecovered) title += " (recovered)";
    title += openCompoundPath();
    return title;
}

void updateTitle() {
    ShellRecord& r = record();
    r.title = titleText();
    view().showTitle(r.title);
}

const std::string& currentTitle() { return record().title; }

void updateStatusField(int kind) {
    if ((shellState().viewFlags & kViewStatusBar) == 0) return;
    host().invalidateStatusField(kind);
}

}  // namespace dvx
