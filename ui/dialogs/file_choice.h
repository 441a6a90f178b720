// Choosing a file for a block ("Select File" with the filters of the
// block's kind) and opening a file in the user's editor.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dvx::ui {

enum class FileKind {
    data,          // import, export: "Ascii Data" (*.dat)
    map,           // "Ascii Map" (*.map), then "Ascii Data" (*.dat)
    bitmap,        // compound pictures: "Windows Bitmap" (*.bmp)
    neuralWeights, // "Neural Weight" (*.net)
    matlabMat,     // "Matlab save file" (*.mat) first
    matlabM,       // "Matlab .m file" (*.m) first
};

// The filter list of a kind, as the file dialog takes it.
QString fileFilters(FileKind kind);

// The system's file-open dialog titled "Select File"; "" when cancelled.
// Tests replace the chooser.
QString selectFile(QWidget* parent, FileKind kind, const QString& current);
using FileChooser = std::function<QString(QWidget*, FileKind, const QString&)>;
void setFileChooser(FileChooser chooser);   // empty: the system dialog

// Opens `path` in the user's text editor: $VISUAL, else $EDITOR, else the
// desktop's default application for the file. False when nothing could be
// started. Tests replace the opener.
bool openInEditor(const QString& path);
using EditorOpener = std::function<bool(const QString&)>;
void setEditorOpener(EditorOpener opener);  // empty: the real one

}  // namespace dvx::ui
