#include "ui/shell/window_title.h"

#include <QDir>
#include <QFileInfo>

#include "model/shell_state.h"
#include "model/tree.h"

namespace dvx::ui {

namespace {

// The longest title the frame shows, as the core's title.
constexpr int kMaxTitle = 128;

}  // namespace

QString windowTitleFor(const std::string& fileName, bool recovered, const std::string& compoundPath) {
    // A "[*]" of the name itself is doubled, which the window shows as it is.
    QString name = QFileInfo(QString::fromStdString(fileName)).fileName();
    name.replace("[*]", "[*][*]");
    QString title = name + "[*]";
    if (recovered) title += " (recovered)";
    title += QString::fromStdString(compoundPath).replace("[*]", "[*][*]");
    return title.left(kMaxTitle);
}

QString currentWindowTitle() {
    return windowTitleFor(currentFileName(), shellState().diagramRecovered, openCompoundPath());
}

QString currentDiagramPath() {
    const std::string& name = currentFileName();
    // A name without a folder that was never read or written is the
    // untitled diagram.
    if (name.empty() || name == kDefaultDiagramName) return QString();
    return QDir::cleanPath(QFileInfo(QString::fromStdString(name)).absoluteFilePath());
}

}  // namespace dvx::ui
