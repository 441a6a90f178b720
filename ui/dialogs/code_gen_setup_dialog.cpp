/*
 * Asks for the name and folder of the generated code and creates that file, empty, on OK. The
 * folder label and list follow directory_, which changeDirectory() updates, and fullPath() joins
 * that folder with the typed name. store() runs its checks in a fixed order: a name, the DOS name
 * limits, the overwrite question and last the creation of the file. Only when all have passed does
 * result_ receive the path.
 */
#include "ui/dialogs/code_gen_setup_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dravex.h"
#include "files/diagram_file_commands.h"
#include "model/util/host.h"
#include "ui/dialogs/file_choice.h"

namespace dvx::ui {

// An empty directory means the current one. The path is made absolute at once, so a later change
// of the process's current directory does not move it.
CodeGenSetupDialog::CodeGenSetupDialog(const QString& proposedName, const QString& directory,
                                       QWidget* parent)
    : FieldDialog(QStringLiteral("Code Gen Setup"), parent),
      directory_(QDir(directory.isEmpty() ? QDir::currentPath() : directory).absolutePath()) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    QLineEdit* name = textEdit(kCodeGenName, kCodeGenNameMaxChars);
    name->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    addRow(grid, 0, QStringLiteral("&Result File:"), name);
    directoryLabel_ = new QLabel(this);
    directoryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    registerControl(kCodeGenDirectory, directoryLabel_);
    grid->addWidget(directoryLabel_, 1, 1);
    directories_ = new QListWidget(this);
    directories_->setMinimumHeight(fontMetrics().height() * 8);
    registerControl(kCodeGenDirectories, directories_);
    addRow(grid, 2, QStringLiteral("&Directories:"), directories_)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(grid);
    connect(directories_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The path is built from a copy of the item's text before the call, which matters because
        // refilling the list deletes the item. Activating ".." in /work/out passes /work/out/..,
        // which absolutePath() reduces to /work.
        changeDirectory(QDir(directory_).absoluteFilePath(item->text()));
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* generate = buttons->addButton(QStringLiteral("Code &Gen"), QDialogButtonBox::AcceptRole);
    // The action role triggers neither accepted nor rejected, so the dialog stays open after
    // Browse.
    QPushButton* browse = buttons->addButton(QStringLiteral("&Browse..."), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    generate->setDefault(true);
    browse->setAutoDefault(false);
    registerControl(kCodeGenBrowse, browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CodeGenSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CodeGenSetupDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Opens the named file in the editor; it does not pick a file or folder for the dialog.
        if (!text(kCodeGenName).trimmed().isEmpty()) openInEditor(fullPath());
    });
    // "Code Gen" only while there is a name.
    connect(name, &QLineEdit::textChanged, generate,
            [generate](const QString& t) { generate->setEnabled(!t.trimmed().isEmpty()); });
    layout->addWidget(buttons);
    name->setText(QFileInfo(proposedName).fileName().left(kCodeGenNameMaxChars));
    // Needed besides the connection above: setting an empty name on an empty field emits no
    // textChanged, and the button would stay enabled.
    generate->setEnabled(!name->text().trimmed().isEmpty());
    changeDirectory(directory_);
    refuse(name, QString());
}

// A folder that no longer exists is ignored, so directory_, the label and the list keep matching
// each other.
void CodeGenSetupDialog::changeDirectory(const QString& directory) {
    const QDir dir(directory);
    if (!dir.exists()) return;
    directory_ = dir.absolutePath();
    directoryLabel_->setText(QDir::toNativeSeparators(directory_));
    fillDirectories();
}

void CodeGenSetupDialog::fillDirectories() {
    directories_->clear();
    const QDir dir(directory_);
    if (!dir.isRoot()) directories_->addItem(QStringLiteral(".."));
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        directories_->addItem(sub);
}

// Adds .c only to a name without a suffix: pump becomes pump.c, while pump.h stays. A name typed
// as an absolute path is kept as it is and bypasses the chosen folder.
QString CodeGenSetupDialog::fullPath() const {
    QString name = text(kCodeGenName).trimmed();
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".c");
    return QDir(directory_).absoluteFilePath(name);
}

bool CodeGenSetupDialog::store() {
    if (text(kCodeGenName).trimmed().isEmpty()) {
        refuse(control(kCodeGenName), QString());
        return false;
    }
    const QString path = fullPath();
    // The same name rule as Save As: 8.3 names only when that is asked for.
    if (saveAsRules().enforceDosNames && exceedsDosNameLimits(QFileInfo(path).fileName().toStdString())) {
        refuse(control(kCodeGenName), QStringLiteral("'%1' exceeds DOS <8 char>.<3 char> file name limits")
                                          .arg(QFileInfo(path).fileName()));
        return false;
    }
    if (QFileInfo::exists(path)) {
        const QString question = QStringLiteral("Overwrite existing file %1?").arg(path);
        // No and Cancel have the same effect: the dialog stays open and the existing file is
        // untouched.
        if (host().messageBox(question.toUtf8().constData(), DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION) !=
            DVX_IDYES)
            return false;
    }
    // Opening with Truncate empties an existing file at once, so this must come after the
    // question. It also shows that the file can be written while the user can still pick another
    // name.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        refuse(control(kCodeGenName), QStringLiteral("Can not create %1").arg(path));
        return false;
    }
    file.close();
    result_ = path;
    return true;
}

}  // namespace dvx::ui
