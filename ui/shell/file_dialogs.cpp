/*
 * Asks the user for a diagram file to open or to save and returns its path, or an empty string
 * when the dialog is cancelled. Both dialogs get their common settings from prepare first and then
 * add their own. Saving repeats the dialog until confirmSaveAsName accepts the name or the user
 * gives up.
 */
#include "ui/shell/file_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include "model/shell_state.h"
#include "files/diagram_file_commands.h"

namespace dvx::ui {

namespace {

const char* kDiagramNameFilter = "Diagrams (*.dvx);;All files (*)";

QString startDirectory() {
    const std::string& dir = shellState().currentDirectory;
    return dir.empty() ? QDir::currentPath() : QString::fromStdString(dir);
}

void prepare(QFileDialog& dialog) {
    // The same dialog on every desktop, and one the tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(kDiagramNameFilter);
    dialog.setDirectory(startDirectory());
}

}  // namespace

// A null readOnly leaves the check box out. On cancel *readOnly is not written, so the caller's
// value stands.
std::string chooseFileToOpen(QWidget* parent, const char* title, bool* readOnly) {
    QFileDialog dialog(parent, QString::fromUtf8(title));
    dialog.setObjectName("openFileDialog");
    prepare(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QCheckBox* readOnlyBox = nullptr;
    if (readOnly) {
        readOnlyBox = new QCheckBox("&Read Only", &dialog);
        readOnlyBox->setObjectName("readOnly");
        // The box goes in a new bottom row across all columns. This relies on Qt's own dialog,
        // whose layout is a grid; a native one would have no place for it.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (readOnly) *readOnly = readOnlyBox && readOnlyBox->isChecked();
    return dialog.selectedFiles().front().toStdString();
}

std::string chooseFileToSave(QWidget* parent, const std::string& current) {
    QFileDialog dialog(parent, "Save As");
    dialog.setObjectName("saveFileDialog");
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's overwrite question is turned off because confirmSaveAsName asks its own; otherwise the
    // user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QFileInfo info(QString::fromStdString(current));
    // Must follow prepare, whose directory it replaces: "/work/a.dvx" opens in /work with a.dvx
    // selected, while a bare "a.dvx" keeps the start directory.
    if (info.isAbsolute()) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
    // The name checks of Save As (extension, overwrite question, a file that
    // cannot be created); the dialog opens again when they refuse.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // A modifiable copy, since the check can append the extension; the checked string is
        // returned, not the dialog's selection.
        std::string chosen = dialog.selectedFiles().front().toStdString();
        if (confirmSaveAsName(chosen)) return chosen;
    }
    return {};
}

}  // namespace dvx::ui
