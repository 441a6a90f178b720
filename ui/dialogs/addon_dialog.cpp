// Dialogs that add-on libraries build for themselves (dravex.h:
// _DLGCREATE, _DLGADDCONTROL, _DLGRUN, _DLGDESTROY).
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dravex.h"
#include "ui/dialogs/field_dialog.h"

namespace dvx::ui {

namespace {

// Builds a modal dialog step by step from plain C calls: an add-on creates it, appends controls
// one at a time, runs it and destroys it. add() puts each control below the previous one in
// current_, which starts as the outer layout and moves into a group box as soon as one is added.
// The exported functions get from the DvxWindow handle back to the dialog through addonDialog()
// and treat a handle of another dialog kind as no dialog.
class AddonDialog : public FieldDialog {
public:
    explicit AddonDialog(const QString& title) : FieldDialog(title, QApplication::activeWindow()) {
        layout_ = new QVBoxLayout(this);
        current_ = layout_;
    }

    void add(int type, int id, const QString& text) {
        // A control of another type ends the run of radio buttons. Radio, radio, label, radio thus
        // gives two button groups, each with its own selection.
        if (type != DVX_CTL_RADIO) radios_ = nullptr;
        switch (type) {
        case DVX_CTL_LABEL: {
            auto* label = new QLabel(text, this);
            registerControl(id, label);
            current_->addWidget(label);
            break;
        }
        case DVX_CTL_EDIT: {
            QLineEdit* edit = textEdit(id, 0);
            auto* grid = new QGridLayout;
            if (!text.isEmpty()) addRow(grid, 0, text, edit);
            else grid->addWidget(edit, 0, 0);
            current_->addLayout(grid);
            break;
        }
        case DVX_CTL_CHECK:
            current_->addWidget(checkBox(id, text));
            break;
        case DVX_CTL_RADIO: {
            if (!radios_) radios_ = new QButtonGroup(this);
            QRadioButton* button = radioButton(id, text);
            radios_->addButton(button);
            current_->addWidget(button);
            break;
        }
        case DVX_CTL_GROUP: {
            auto* group = new QGroupBox(text, this);
            // A group box goes into the outer layout even while another group is open, so groups
            // follow one another and do not nest.
            layout_->addWidget(group);
            current_ = new QVBoxLayout(group);
            break;
        }
        default:
            break;
        }
    }

    int run() {
        // The button row waits for the first run so that it lands below the controls added before
        // it; the flag keeps a second run from adding another row.
        if (!buttonsAdded_) {
            addButtons(layout_);
            buttonsAdded_ = true;
        }
        return exec() == QDialog::Accepted ? DVX_IDOK : DVX_IDCANCEL;
    }

protected:
    bool store() override { return true; }

private:
    QVBoxLayout* layout_;
    QVBoxLayout* current_;
    QButtonGroup* radios_ = nullptr;
    bool buttonsAdded_ = false;
};

// Null when the handle belongs to another FieldDialog class; the callers below rely on that
// instead of checking the kind themselves.
AddonDialog* addonDialog(DvxWindow* handle) {
    return dynamic_cast<AddonDialog*>(FieldDialog::fromHandle(handle));
}

}  // namespace

}  // namespace dvx::ui

extern "C" {

DvxWindow* _DLGCREATE(const char* title) {
    auto* dialog = new dvx::ui::AddonDialog(QString::fromUtf8(title ? title : ""));
    return dialog->handle();
}

void _DLGADDCONTROL(DvxWindow* dialog, int type, int id, const char* text) {
    if (auto* d = dvx::ui::addonDialog(dialog)) d->add(type, id, QString::fromUtf8(text ? text : ""));
}

int _DLGRUN(DvxWindow* dialog) {
    auto* d = dvx::ui::addonDialog(dialog);
    return d ? d->run() : DVX_IDCANCEL;
}

void _DLGDESTROY(DvxWindow* dialog) { delete dvx::ui::addonDialog(dialog); }

}  // extern "C"
