/*
 * Edits block names in two dialogs. RenameDialog creates one text control to suit the form's style
 * and reaches it as kRenameText, so reading, storing and the picture choice work alike for a line,
 * a combo box or a multi-line field. DllSetupDialog edits a library and a function name, either
 * for a block or in two strings of the caller; whether block_ is null tells store() which. Changes
 * to a block are made through edits, on OK.
 */
#include "ui/dialogs/rename_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/rename_edit.h"
#include "files/unknown_records.h"
#include "model/blocks.h"
#include "model/node.h"
#include "model/util/host.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/setup_edits.h"

namespace dvx::ui {

namespace {

// The multi-line field of "Setup Text": Enter confirms the dialog, Ctrl+Enter
// starts a new line, and the text stops at 255 characters.
class SetupTextEdit : public QTextEdit {
public:
    explicit SetupTextEdit(QWidget* parent) : QTextEdit(parent) {
        setAcceptRichText(false);
        setTabChangesFocus(true);
        // QTextEdit has no length limit of its own, so the text is cut after each change, which
        // covers pasting as well as typing.
        connect(this, &QTextEdit::textChanged, this, [this] {
            const QString t = toPlainText();
            if (t.size() <= kRenameTextMaxChars) return;
            // setPlainText() would emit textChanged again from inside this handler. It also puts
            // the cursor at the start, hence the move to the end. The first 255 characters stay,
            // so text inserted in the middle pushes the tail out.
            QSignalBlocker block(this);
            setPlainText(t.left(kRenameTextMaxChars));
            moveCursor(QTextCursor::End);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Tested before plain Enter, which would otherwise confirm the dialog. At 254 characters
        // the new line still fits; at 255 the key is swallowed.
        if (enter && (e->modifiers() & Qt::ControlModifier)) {
            if (toPlainText().size() < kRenameTextMaxChars) insertPlainText(QStringLiteral("\n"));
            return;
        }
        if (enter) {
            e->ignore();   // the dialog's default button
            if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->accept();
            return;
        }
        QTextEdit::keyPressEvent(e);
    }
};

QString windowTitleFor(RenameStyle style) {
    switch (style) {
    case RenameStyle::setupText:
    case RenameStyle::setupTextWithPicture: return QStringLiteral("Setup Text");
    case RenameStyle::variableName: return QStringLiteral("Set Variable Name");
    // Leaves the switch for the "Rename" title below, which also gives the function a return on
    // every path.
    case RenameStyle::singleLine: break;
    }
    return QStringLiteral("Rename");
}

}  // namespace

RenameDialog::RenameDialog(Node* block, const RenameForm& form, QWidget* parent)
    : FieldDialog(windowTitleFor(form.style), parent), block_(block), form_(form) {
    const QString prompt = QString::fromUtf8(form.prompt);
    const QString initial = QString::fromStdString(initialRenameText(block));
    auto* layout = new QVBoxLayout(this);
    switch (form.style) {
    case RenameStyle::singleLine: {
        auto* group = new QGroupBox(prompt, this);
        auto* box = new QVBoxLayout(group);
        line_ = textEdit(kRenameText, kRenameTextMaxChars);
        line_->setText(initial);
        line_->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
        box->addWidget(line_);
        layout->addWidget(group);
        break;
    }
    case RenameStyle::variableName: {
        auto* grid = new QGridLayout;
        combo_ = new QComboBox(this);
        combo_->setEditable(true);
        // Keeps Enter from adding the typed name to the list of names in use.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        for (const std::string& name : variableNamesInUse()) combo_->addItem(QString::fromStdString(name));
        combo_->lineEdit()->setMaxLength(kVariableNameMaxChars);
        // Has to follow the addItem() calls: the first item added to an empty combo box becomes
        // current and puts its own text in the edit. The length limit is already set and applies
        // to this text too.
        combo_->setEditText(initial);
        combo_->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
        // Enter in the name is OK, as in every other field (an editable
        // combo box keeps the key to itself).
        connect(combo_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            // Does nothing once the dialog is hidden, so one key press cannot accept it a second
            // time.
            if (isVisible()) accept();
        });
        // Takes the same number as the other styles' text controls; only one of them exists per
        // dialog.
        registerControl(kRenameText, combo_);
        addRow(grid, 0, prompt, combo_);
        layout->addLayout(grid);
        break;
    }
    case RenameStyle::setupText:
    case RenameStyle::setupTextWithPicture: {
        auto* label = new QLabel(prompt, this);
        multi_ = new SetupTextEdit(this);
        multi_->setPlainText(initial);
        multi_->setMinimumSize(fontMetrics().averageCharWidth() * 36, fontMetrics().height() * 4);
        label->setBuddy(multi_);
        registerControl(kRenameText, multi_);
        layout->addWidget(label);
        layout->addWidget(multi_);
        layout->addWidget(new QLabel(QStringLiteral("Type Ctrl+ENTER to enter a new line"), this));
        if (form.style == RenameStyle::setupTextWithPicture) {
            auto* row = new QHBoxLayout;
            auto* select = new QPushButton(QStringLiteral("&Select Bitmap Image"), this);
            select->setAutoDefault(false);
            registerControl(kRenameSelectPicture, select);
            // Created for this style alone. In the others usePicture_ stays null, which is why
            // pictureChosen() and store() test it.
            usePicture_ = checkBox(kRenameUsePicture, QStringLiteral("Use &Bitmap"));
            // A block without an extras record leaves the box unticked.
            if (const BlockFileExtras* extras = findBlockFileExtras(block))
                usePicture_->setChecked(extras->showsPicture);
            row->addWidget(select);
            row->addWidget(usePicture_);
            row->addStretch(1);
            layout->addLayout(row);
            connect(select, &QPushButton::clicked, this, &RenameDialog::choosePicture);
        }
        break;
    }
    }
    addButtons(layout);
    refuse(control(kRenameText), QString());   // focus in the text, selected
}

QString RenameDialog::nameText() const { return text(kRenameText); }

void RenameDialog::choosePicture() {
    const QString path = selectFile(this, FileKind::bitmap, nameText());
    if (!path.isEmpty()) pictureChosen(path);
}

void RenameDialog::pictureChosen(const QString& path) {
    // The path is converted with the diagram's folder in hand, and the result replaces the whole
    // text. Choosing a picture also ticks "Use Bitmap".
    setText(kRenameText, QString::fromStdString(pictureNameForText(path.toStdString(), diagramFolder())));
    if (usePicture_) usePicture_->setChecked(true);
}

bool RenameDialog::store() {
    const QString t = nameText();
    // The text is not trimmed, so only a completely empty one is refused.
    if (t.isEmpty()) {
        refuse(control(kRenameText), QString::fromUtf8(kNoNameMessage));
        return false;
    }
    // Without the check box the picture flag is false. The edit's own result decides whether OK
    // succeeds.
    return applyNew<RenameBlock>(block_, t.toStdString(), usePicture_ && usePicture_->isChecked());
}

DllSetupDialog::DllSetupDialog(Node* block, QWidget* parent)
    : FieldDialog(QStringLiteral("DLL Setup"), parent), block_(block) {
    // A null name becomes "", because a std::string must not be built from a null pointer.
    const DllName name = splitDllName(block->name ? block->name : "");
    build(name.library, name.function);
}

// Keeps pointers to the caller's strings, which must outlive the dialog. block_ stays null and so
// selects the string branch in store().
DllSetupDialog::DllSetupDialog(std::string& library, std::string& function, QWidget* parent)
    : FieldDialog(QStringLiteral("DLL Setup"), parent), library_(&library), function_(&function) {
    build(library, function);
}

// Shared by both constructors. The names are only copied into the fields here, so cancelling
// leaves the caller's strings as they were.
void DllSetupDialog::build(const std::string& libraryName, const std::string& functionName) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    QLineEdit* library = textEdit(kDllLibrary, 64);
    QLineEdit* function = textEdit(kDllFunction, 64);
    library->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    addRow(grid, 0, QStringLiteral("&DLL File Name:"), library);
    addRow(grid, 1, QStringLiteral("&Base Function Name:"), function);
    layout->addLayout(grid);
    addButtons(layout);
    library->setText(QString::fromStdString(libraryName));
    function->setText(QString::fromStdString(functionName));
    refuse(library, QString());
}

bool DllSetupDialog::store() {
    // No block: the trimmed names go back separately, without being joined and without an edit.
    if (!block_) {
        *library_ = text(kDllLibrary).trimmed().toStdString();
        *function_ = text(kDllFunction).trimmed().toStdString();
        return true;
    }
    const std::string joined = joinDllName(text(kDllLibrary).trimmed().toStdString(),
                                           text(kDllFunction).trimmed().toStdString());
    // Binding another library is refused during a run: the dialog stays open.
    applyNew<DllSetupChange>(block_, joined);
    // Success means "not refused"; the return value of applyNew() is not consulted.
    return !lastEditRefused();
}

}  // namespace dvx::ui
