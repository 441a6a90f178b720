// "Code Gen Setup": the name and folder of the generated C file. "Code Gen"
// creates the file (asking before overwriting one); "Browse..." opens the
// named file in the user's editor.
#pragma once

#include <QString>

#include "ui/dialogs/field_dialog.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace dvx::ui {

enum CodeGenControl : int {
    kCodeGenName = 801,
    kCodeGenDirectory,
    kCodeGenDirectories,
    kCodeGenBrowse,
};

constexpr int kCodeGenNameMaxChars = 63;

class CodeGenSetupDialog : public FieldDialog {
    Q_OBJECT
public:
    CodeGenSetupDialog(const QString& proposedName, const QString& directory, QWidget* parent = nullptr);

    // The created file's full path (after OK) and the folder chosen.
    QString resultPath() const { return result_; }
    QString directory() const { return directory_; }
    void changeDirectory(const QString& directory);

protected:
    bool store() override;

private:
    QString fullPath() const;
    void fillDirectories();

    QString directory_;
    QString result_;
    QListWidget* directories_ = nullptr;
    QLabel* directoryLabel_ = nullptr;
};

}  // namespace dvx::ui
