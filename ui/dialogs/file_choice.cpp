/*
 * Asks the user for a file and opens files in an editor, each through a replaceable function held
 * in a static slot. A filled slot takes the whole call; an empty one leads to the system dialog
 * with the filters of the kind, or to the editor commands in the environment and then the desktop.
 */
#include "ui/dialogs/file_choice.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace dvx::ui {

namespace {

FileChooser& chooser() {
    static FileChooser c;
    return c;
}

EditorOpener& opener() {
    static EditorOpener o;
    return o;
}

// The variable may carry arguments: "edit -w" starts "edit" with "-w" and then the path. The path
// is appended after splitting, so spaces in it do no harm.
bool startEditorFrom(const char* variable, const QString& path) {
    const QString command = qEnvironmentVariable(variable).trimmed();
    if (command.isEmpty()) return false;
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) return false;
    const QString program = words.takeFirst();
    words << path;
    return QProcess::startDetached(program, words);
}

}  // namespace

QString fileFilters(FileKind kind) {
    const QString data = QStringLiteral("Ascii Data (*.dat)");
    const QString mat = QStringLiteral("Matlab save file (*.mat)");
    const QString m = QStringLiteral("Matlab .m file (*.m)");
    switch (kind) {
    case FileKind::data: return data;
    case FileKind::map: return QStringLiteral("Ascii Map (*.map);;") + data;
    case FileKind::bitmap: return QStringLiteral("Windows Bitmap (*.bmp)");
    case FileKind::neuralWeights: return QStringLiteral("Neural Weight (*.net)");
    // The two Matlab kinds offer the same filters; the order matters because the file dialog
    // starts with the first one.
    case FileKind::matlabMat: return mat + QStringLiteral(";;") + m;
    case FileKind::matlabM: return m + QStringLiteral(";;") + mat;
    }
    return {};
}

QString selectFile(QWidget* parent, FileKind kind, const QString& current) {
    if (chooser()) return chooser()(parent, kind, current);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Select File"), current,
                                        fileFilters(kind));
}

void setFileChooser(FileChooser c) { chooser() = std::move(c); }

bool openInEditor(const QString& path) {
    if (opener()) return opener()(path);
    if (startEditorFrom("VISUAL", path) || startEditorFrom("EDITOR", path)) return true;
    // The path is made absolute because a file URL carries no working directory to resolve it
    // against.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void setEditorOpener(EditorOpener o) { opener() = std::move(o); }

}  // namespace dvx::ui
