/*
 * Base for the setup dialogs: it creates controls, finds them again by numeric id, and runs the
 * common OK sequence. Derived classes build their fields through the factory methods, which
 * register each control, and then read and write values by id. On OK, accept() checks the number
 * fields and calls the derived store(); the dialog closes if both succeed. Separately, a set of
 * live dialogs lets a dialog's address travel as a window handle and be verified before use.
 */
#include "ui/dialogs/field_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/dialog_numbers.h"
#include "files/diagram_font.h"
#include "model/util/host.h"

namespace dvx::ui {

namespace {

// The live dialogs: a handle is followed only when it names one of them.
QSet<FieldDialog*>& liveDialogs() {
    // Created on first use, so it exists no matter which dialog or static initializer asks first.
    static QSet<FieldDialog*> dialogs;
    return dialogs;
}

constexpr const char* kNumberProperty = "dvxNumberField";
// The bounds are present on fields made by integerEdit() and absent on plain number fields.
// checkNumbers() tells the two apart by whether the property is valid.
constexpr const char* kIntegerLoProperty = "dvxIntegerLo";
constexpr const char* kIntegerHiProperty = "dvxIntegerHi";

// A group of radio buttons (the auto-exclusive buttons of one parent) is one
// tab stop, its checked button, as in any dialog; the arrow keys move within
// the group. Without a checked button the first one is the stop.
void updateRadioTabStops(QWidget* parent) {
    if (!parent) return;
    const QList<QRadioButton*> group = parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    QRadioButton* stop = nullptr;
    for (QRadioButton* b : group)
        if (b->autoExclusive() && b->isChecked()) stop = b;
    // A second pass is needed because the checked button may come after others in the list.
    // ClickFocus keeps those others reachable by mouse while Tab passes over them.
    for (QRadioButton* b : group) {
        if (!b->autoExclusive()) continue;
        if (!stop) stop = b;
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// A null widget fails each cast and gives an empty string, so text() and number() can be called
// with an id that is not registered.
QString fieldText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

}  // namespace

QFont dialogFont() {
    QFont font = QApplication::font();
    // The sign of the size is ignored and the result kept between 6 and 48 points: -12 gives 12, 4
    // gives 6 and 72 gives 48.
    const int points = std::abs(diagramFont().sizeValue);
    font.setPointSize(points < 6 ? 6 : points > 48 ? 48 : points);
    return font;
}

void showDialogMessage(const QString& text, unsigned style) {
    host().messageBox(text.toUtf8().constData(), DVX_MB_OK | style);
}

// Does nothing when no help hook is installed.
void showHelpTopic(const QString& topic) {
    if (auto& help = blockDialogHooks().showHelp) help(topic.toStdString());
}

FieldDialog::FieldDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    setFont(dialogFont());
    liveDialogs().insert(this);
}

FieldDialog::~FieldDialog() { liveDialogs().remove(this); }

// The handle is the dialog's own address under another type. It must not be dereferenced as a
// DvxWindow; fromHandle() turns it back.
DvxWindow* FieldDialog::handle() { return reinterpret_cast<DvxWindow*>(this); }

// The pointer is compared with the live set and not dereferenced, so a handle of a destroyed
// dialog or of some other window gives null.
FieldDialog* FieldDialog::fromHandle(DvxWindow* handle) {
    auto* dialog = reinterpret_cast<FieldDialog*>(handle);
    return liveDialogs().contains(dialog) ? dialog : nullptr;
}

// Id 0 stands for a control that nobody looks up.
void FieldDialog::registerControl(int id, QWidget* control) {
    if (id != 0) controls_.insert(id, control);
}

QWidget* FieldDialog::control(int id) const { return controls_.value(id, nullptr); }

// The field is also put in numberEdits_, which checkNumbers() walks. This happens even with id 0,
// so a field without an id is still checked.
QLineEdit* FieldDialog::numberEdit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setProperty(kNumberProperty, true);
    edit->setMaxLength(kDialogNumberMaxChars);
    // Room for a value written with 14 significant digits.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000000000000")));
    registerControl(id, edit);
    numberEdits_.append(edit);
    return edit;
}

QLineEdit* FieldDialog::integerEdit(int id, long lo, long hi) {
    QLineEdit* edit = numberEdit(id);
    edit->setProperty(kIntegerLoProperty, QVariant::fromValue<qlonglong>(lo));
    edit->setProperty(kIntegerHiProperty, QVariant::fromValue<qlonglong>(hi));
    return edit;
}

QLineEdit* FieldDialog::textEdit(int id, int maxLength) {
    auto* edit = new QLineEdit(this);
    // A limit of 0 leaves Qt's default length in place, as for fields that just display a value.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    registerControl(id, edit);
    return edit;
}

QCheckBox* FieldDialog::checkBox(int id, const QString& text) {
    auto* box = new QCheckBox(text, this);
    registerControl(id, box);
    return box;
}

QRadioButton* FieldDialog::radioButton(int id, const QString& text) {
    auto* button = new QRadioButton(text, this);
    registerControl(id, button);
    // The parent is read when the signal arrives, not now, because adding the button to a group
    // box's layout later changes its parent.
    connect(button, &QRadioButton::toggled, this, [button] { updateRadioTabStops(button->parentWidget()); });
    return button;
}

// Tab stops are set here since by now the buttons have their final parents, and a group with no
// checked button has sent no toggled signal. The set makes each parent count once.
void FieldDialog::showEvent(QShowEvent* event) {
    QSet<QWidget*> parents;
    for (QRadioButton* b : findChildren<QRadioButton*>()) parents.insert(b->parentWidget());
    for (QWidget* p : parents) updateRadioTabStops(p);
    QDialog::showEvent(event);
}

QLabel* FieldDialog::addRow(QGridLayout* grid, int row, const QString& label, QWidget* field,
                            int column) {
    auto* l = new QLabel(label, this);
    // With the buddy set, the letter after the ampersand in the label moves the focus to the
    // field.
    l->setBuddy(field);
    grid->addWidget(l, row, column);
    grid->addWidget(field, row, column + 1);
    return l;
}

QDialogButtonBox* FieldDialog::addButtons(QVBoxLayout* layout, const QString& helpTopic) {
    helpTopic_ = helpTopic;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both slots are virtual, so a derived override such as DataFileDialog::reject() runs although
    // the base method is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &FieldDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FieldDialog::reject);
    if (!helpTopic.isEmpty()) {
        QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
        help->setAutoDefault(false);
        connect(help, &QPushButton::clicked, this, [this] { showHelpTopic(helpTopic_); });
    }
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    return buttons;
}

std::optional<double> FieldDialog::number(int id) const {
    return parseDialogNumber(fieldText(control(id)).toStdString());
}

QString FieldDialog::text(int id) const { return fieldText(control(id)); }

void FieldDialog::setNumber(int id, double value) {
    setText(id, QString::fromStdString(formatDialogNumber(value)));
}

void FieldDialog::setText(int id, const QString& text) {
    // The value goes to whichever supported kind of widget the id names. An unknown id gives null,
    // fails the casts and changes nothing.
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
}

bool FieldDialog::isChecked(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    return b && b->isChecked();
}

void FieldDialog::setChecked(int id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(control(id))) b->setChecked(on);
}

// The message comes first, so that the focus is set after its box has closed. An empty message
// skips the box, which makes this usable for setting the initial focus.
void FieldDialog::refuse(QWidget* field, const QString& message, unsigned style) {
    if (!message.isEmpty()) showDialogMessage(message, style);
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(field)) t->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit()) c->lineEdit()->selectAll();
}

bool FieldDialog::checkNumbers() {
    for (QLineEdit* edit : numberEdits_) {
        // Fields the user cannot change are skipped, so one may hold text that does not parse;
        // store() must not count on a number from it. isVisibleTo() asks whether the field would
        // show with the dialog, which excludes fields hidden on purpose.
        if (!edit->isEnabled() || edit->isReadOnly() || !edit->isVisibleTo(this)) continue;
        const std::string text = edit->text().toStdString();
        bool ok;
        if (edit->property(kIntegerLoProperty).isValid())
            ok = parseDialogInteger(text, static_cast<long>(edit->property(kIntegerLoProperty).toLongLong()),
                                    static_cast<long>(edit->property(kIntegerHiProperty).toLongLong()))
                     .has_value();
        else
            ok = parseDialogNumber(text).has_value();
        // Stops at the first bad field, in order of creation, so one message appears at a time and
        // the focus lands on the field it is about.
        if (!ok) {
            refuse(edit, QString::fromStdString(invalidNumberMessage(text)));
            return false;
        }
    }
    return true;
}

// The order matters: store() may dereference numbers because checkNumbers() has passed the enabled
// ones. If store() returns false the dialog stays open with its contents.
void FieldDialog::accept() {
    if (!checkNumbers()) return;
    if (!store()) return;
    QDialog::accept();
}

}  // namespace dvx::ui
