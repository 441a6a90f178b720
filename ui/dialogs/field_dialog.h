// The base of every dialog: controls registered under their control
// numbers (so that the exported field helpers reach them through a dialog
// handle), number fields read strictly on OK, refusals that keep the dialog
// open with the focus in the field concerned, and the size taken from the
// diagram font.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <optional>

#include "dravex.h"

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace dvx::ui {

class FieldDialog : public QDialog {
    Q_OBJECT
public:
    explicit FieldDialog(const QString& title, QWidget* parent = nullptr);
    ~FieldDialog() override;

    // The handle add-ons see, and back; null for anything that is not a
    // live dialog (a stale or foreign handle is ignored, not followed).
    DvxWindow* handle();
    static FieldDialog* fromHandle(DvxWindow* handle);

    void registerControl(int id, QWidget* control);
    QWidget* control(int id) const;

    // Controls, registered under `id` when it is not 0.
    QLineEdit* numberEdit(int id);
    // A whole-number field accepting lo..hi.
    QLineEdit* integerEdit(int id, long lo, long hi);
    QLineEdit* textEdit(int id, int maxLength);
    QCheckBox* checkBox(int id, const QString& text);
    QRadioButton* radioButton(int id, const QString& text);

    // A label with its buddy in a grid row.
    QLabel* addRow(QGridLayout* grid, int row, const QString& label, QWidget* field, int column = 0);

    // OK and Cancel (Enter and Escape), and "&Help" when a topic is given.
    QDialogButtonBox* addButtons(QVBoxLayout* layout, const QString& helpTopic = {});

    // The strict reading of a number field (blank-trimmed; "pi", "e").
    std::optional<double> number(int id) const;
    double numberOr(int id, double fallback) const { return number(id).value_or(fallback); }
    QString text(int id) const;
    void setNumber(int id, double value);
    void setText(int id, const QString& text);
    bool isChecked(int id) const;
    void setChecked(int id, bool on);

    // Shows `message` (when not empty) and puts the focus into `field`,
    // its text selected. The dialog stays open.
    void refuse(QWidget* field, const QString& message, unsigned style = DVX_MB_ICONEXCLAMATION);

    // Checks every enabled number field; refuses at the first that does not
    // hold a number ("Invalid number '%s'").
    bool checkNumbers();

public slots:
    void accept() override;

protected:
    // Each radio group becomes one tab stop (its checked button).
    void showEvent(QShowEvent* event) override;

    // Stores the fields; false keeps the dialog open (after a refusal).
    virtual bool store() = 0;

private:
    QHash<int, QWidget*> controls_;
    QList<QLineEdit*> numberEdits_;   // in the order they were made (the tab order)
    QString helpTopic_;
};

// The dialog font: the user interface font at the diagram font's size.
QFont dialogFont();

// A message box through the host (so that tests and batch runs answer it);
// `style` takes the DVX_MB_* icon values.
void showDialogMessage(const QString& text, unsigned style = DVX_MB_ICONEXCLAMATION);

// Opens the help file on a topic, through the shell's hook.
void showHelpTopic(const QString& topic);

}  // namespace dvx::ui
