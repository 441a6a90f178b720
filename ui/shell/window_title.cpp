#include "ui/shell/window_title.h"

#include <QDir>
#include <QFileInfo>

#include "model/shell_state.h"
#include "model/util/messages.h"

namespace dvx::ui {

namespace {

// The longest title the frame shows, as the core's title.
constexpr int kMaxTitle = 128;

}  // namespace

QString windowTitleFor(const std::string& diagramTitle, const std::string& fileName) {
    // What the diagram's title says after the product name and the file.
    std::string rest;
    const std::string named = std::string(kProductName) + "-" + fileName;
    if (diagramTitle.rfind(named, 0) == 0) rest = diagramTitle.substr(named.size());
    else if (diagramTitle.rfind(kProductName, 0) == 0) rest = diagramTitle.substr(std::string(kProductName).size());
    // A "[*]" of the name itself is doubled, which the window shows as it is.
    QString name = QFileInfo(QString::fromStdString(fileName)).fileName();
    name.replace("[*]", "[*][*]");
    const QString title = name + "[*]" + QString::fromStdString(rest).replace("[*]", "[*][*]");
    return title.left(kMaxTitle);
}

QString currentWindowTitle() { return windowTitleFor(titleText(), currentFileName()); }

QString currentDiagramPath() {
    const std::string& name = currentFileName();
    // A name without a folder that was never read or written is the
    // untitled diagram.
    if (name.empty() || name == kDefaultDiagramName) return QString();
    return QDir::cleanPath(QFileInfo(QString::fromStdString(name)).absoluteFilePath());
}

}  // namespace dvx::ui
