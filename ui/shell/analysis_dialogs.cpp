/*
 * Runs three small modal dialogs that edit one shared data record. runAnalysisDialog picks the
 * dialog by name; the two with three numbers share one builder, while the linearization has its
 * own. Each fills its fields from the record and writes back only after the dialog ends without a
 * cancel, so a cancelled dialog leaves the record as it was.
 */
#include "ui/shell/analysis_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>
#include <string>

#include "ui/shell/menu_table.h"

namespace dvx::ui {

namespace {

// Used as a dialog result next to QDialog's own 0 for rejected and 1 for accepted, so it must
// differ from both.
constexpr int kPickButton = 234;

QLineEdit* numberField(QDialog* d, int id, double value) {
    auto* e = new QLineEdit(QString::number(value, 'g', 14), d);
    e->setObjectName(QString("field%1").arg(id));
    auto* v = new QDoubleValidator(e);
    // The text is written and read back with a decimal point whatever the user's language is, so
    // the validator has to use the same C locale.
    v->setLocale(QLocale::c());
    e->setValidator(v);
    return e;
}

QDialogButtonBox* buttons(QDialog* d, bool mnemonics) {
    auto* box = new QDialogButtonBox(d);
    QPushButton* ok = box->addButton(mnemonics ? "&OK" : "OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = box->addButton(mnemonics ? "&Cancel" : "Cancel", QDialogButtonBox::RejectRole);
    ok->setObjectName("ok");
    cancel->setObjectName("cancel");
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// A field that does not parse, such as an empty one, leaves its old value in the record; the
// others are still taken over.
void readNumbers(QLineEdit* const* fields, DvxAnalyzeDialogData* data) {
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const double v = QLocale::c().toDouble(fields[i]->text(), &ok);
        if (ok) data->values[i] = v;
    }
}

int linearize(QWidget* parent, DvxAnalyzeDialogData* data) {
    QDialog d(parent);
    d.setObjectName("LINEARIZE");
    d.setWindowTitle("System Linearization");
    auto* title = new QLabel("System Linearization", &d);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto* file = new QLineEdit(QString::fromUtf8(data->resultFile), &d);
    file->setObjectName("field101");
    auto* pick = new QPushButton("Select Input/Output Points", &d);
    pick->setObjectName("button234");
    // Keeps Enter in the file name field from pressing this button instead of OK.
    pick->setAutoDefault(false);
    auto* group = new QGroupBox("Output Selection", &d);
    auto* toFile = new QRadioButton("Linearize to .m File", group);
    auto* toScreen = new QRadioButton("Linearize to Screen Display", group);
    toFile->setObjectName("radio207");
    toScreen->setObjectName("radio208");
    (data->outputSelection == 208 ? toScreen : toFile)->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(toFile);
    groupLayout->addWidget(toScreen);
    auto* form = new QFormLayout;
    form->addRow("Result File", file);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(pick);
    layout->addWidget(group);
    layout->addWidget(buttons(&d, false));
    // Ends the dialog with its own result code, so that the caller can tell picking from OK. The
    // entries made so far are stored on both ways out.
    QObject::connect(pick, &QPushButton::clicked, &d, [&d] { d.done(kPickButton); });
    const int result = d.exec();
    if (result == QDialog::Rejected) return DVX_IDCANCEL;
    const std::string text = file->text().toStdString();
    // Copies at most one byte less than the buffer holds. strncpy writes no terminator when the
    // text fills that room, so the last byte is set separately and a longer name is cut.
    std::strncpy(data->resultFile, text.c_str(), sizeof data->resultFile - 1);
    data->resultFile[sizeof data->resultFile - 1] = '\0';
    data->outputSelection = toScreen->isChecked() ? 208 : 207;
    return result == kPickButton ? kPickButton : DVX_IDOK;
}

// Entry i of ids, labels and the record's values belong together, and the id becomes part of the
// field's object name. A null group puts the form straight into the dialog instead of a titled
// box.
int numbers(QWidget* parent, DvxAnalyzeDialogData* data, const char* name, const char* caption,
            const char* group, const int ids[3], const char* const labels[3], bool mnemonics) {
    QDialog d(parent);
    d.setObjectName(name);
    d.setWindowTitle(caption);
    QLineEdit* fields[3];
    auto* form = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        fields[i] = numberField(&d, ids[i], data->values[i]);
        form->addRow(labels[i], fields[i]);
    }
    auto* layout = new QVBoxLayout(&d);
    if (group) {
        auto* box = new QGroupBox(group, &d);
        box->setLayout(form);
        layout->addWidget(box);
    } else {
        layout->addLayout(form);
    }
    layout->addWidget(buttons(&d, mnemonics));
    if (d.exec() != QDialog::Accepted) return DVX_IDCANCEL;
    readNumbers(fields, data);
    return DVX_IDOK;
}

}  // namespace

int runAnalysisDialog(QWidget* parent, const char* name, DvxAnalyzeDialogData* data) {
    // Tested before the string is built, since std::string cannot be made from a null pointer.
    if (!name || !data) return 0;
    const std::string n = name;
    if (n == "LINEARIZE") return linearize(parent, data);
    if (n == "ANL_OPTIONS") {
        static const int ids[3] = {102, 103, 104};
        static const char* const labels[3] = {"Start", "End", "Step Count"};
        return numbers(parent, data, "ANL_OPTIONS", "Frequency Range Options", nullptr, ids, labels, true);
    }
    if (n == "ANL_PREFERENCES") {
        static const int ids[3] = {200, 201, 202};
        static const char* const labels[3] = {"Numerator:", "Denominator:", "Eigenvalues:"};
        return numbers(parent, data, "ANL_PREFERENCES", "Analyze Preferences", "Zero Threshold", ids, labels,
                       false);
    }
    return 0;
}

}  // namespace dvx::ui
