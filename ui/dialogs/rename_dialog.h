// Renaming a block: the single-line form, "Setup Text" (multi-line, with
// the picture choice for compounds) and "Set Variable Name".
#pragma once

#include <string>

#include "app/dialog_rules/rename_rules.h"
#include "ui/dialogs/field_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTextEdit;

namespace dvx::ui {

enum RenameControl : int {
    kRenameText = 401,
    kRenameUsePicture = 402,
    kRenameSelectPicture = 403,
};

class RenameDialog : public FieldDialog {
    Q_OBJECT
public:
    RenameDialog(Node* block, const RenameForm& form, QWidget* parent = nullptr);

    QString nameText() const;
    // The picture choice's effect on the fields (the file dialog's result).
    void pictureChosen(const QString& path);

protected:
    bool store() override;

private:
    void choosePicture();

    Node* block_;
    RenameForm form_;
    QLineEdit* line_ = nullptr;
    QTextEdit* multi_ = nullptr;
    QComboBox* combo_ = nullptr;
    QCheckBox* usePicture_ = nullptr;
};

// "DLL Setup": the user function block's library and function names.
enum DllSetupControl : int {
    kDllLibrary = 411,
    kDllFunction = 412,
};

class DllSetupDialog : public FieldDialog {
    Q_OBJECT
public:
    DllSetupDialog(Node* block, QWidget* parent = nullptr);
    // Edits the two names only; OK leaves them in `library` and `function`
    // (the add-on host joins them and binds the block).
    DllSetupDialog(std::string& library, std::string& function, QWidget* parent = nullptr);

protected:
    bool store() override;

private:
    void build(const std::string& library, const std::string& function);

    Node* block_ = nullptr;
    std::string* library_ = nullptr;
    std::string* function_ = nullptr;
};

}  // namespace dvx::ui
