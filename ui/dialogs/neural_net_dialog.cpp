/*
 * Shows the neural net settings and reads them back through one table that ties control numbers to
 * offsets in a NeuralDialogRecord. The constructor builds the controls, fills them from the table
 * and applies the learning method's enabling. currentForm() runs the table the other way and
 * serves store(), "Reset" and "Read" alike. original_ is the state that changes are measured
 * against: store() compares with it to decide on a rebuild, and "Reset" moves it forward.
 */
#include "ui/dialogs/neural_net_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/setup_edits.h"

namespace dvx::ui {

namespace {

// The dialog's record: the form, and the method as the radio group stores
// it (the control number of the chosen button).
struct NeuralDialogRecord {
    NeuralNetForm form;
    std::int16_t methodControl;
};

// Narrows the offset to 16 bits, so the fields of the record must lie within its first 32767
// bytes.
constexpr DvxDlgField field(int kind, int control, std::size_t offset, int maxLength = 0) {
    return DvxDlgField{static_cast<std::uint8_t>(kind), static_cast<std::int16_t>(control),
                       static_cast<std::int16_t>(offset), static_cast<std::int16_t>(maxLength)};
}

// The form is nested in the record, so a field's offset is the form's own offset plus the field's
// offset within the form.
#define FORM_FIELD(name) (offsetof(NeuralDialogRecord, form) + offsetof(NeuralNetForm, name))

// The method rows share one offset because the group stores a single number: method 2 is held as
// 620 + 2 = 622. The radio buttons are created in a loop up to kNeuralMethodCount, so a further
// method needs a row here too. The weight file's length is one more than the edit accepts, leaving
// room for the terminating zero. DVX_FIELD_END closes the table.
const DvxDlgField kNeuralFields[] = {
    field(DVX_FIELD_INT16, kNetInputs, FORM_FIELD(patternInputs)),
    field(DVX_FIELD_INT16, kNetOutputs, FORM_FIELD(outputNeurons)),
    field(DVX_FIELD_INT16, kNetCategories, FORM_FIELD(categoryCount)),
    field(DVX_FIELD_INT16, kNetHiddenLayers, FORM_FIELD(hiddenLayers)),
    field(DVX_FIELD_INT16, kNetNeurons, FORM_FIELD(neuronsPerLayer)),
    field(DVX_FIELD_INT16, kNetMaxEpochs, FORM_FIELD(maxEpochs)),
    field(DVX_FIELD_DOUBLE, kNetLearnRate, FORM_FIELD(learnRate)),
    field(DVX_FIELD_DOUBLE, kNetRate2, FORM_FIELD(rate2)),
    field(DVX_FIELD_DOUBLE, kNetWeightRange, FORM_FIELD(weightRange)),
    field(DVX_FIELD_CHECK, kNetLearn, FORM_FIELD(learn)),
    field(DVX_FIELD_CHECK, kNetSaveAtEnd, FORM_FIELD(saveAtEnd)),
    field(DVX_FIELD_CHECK, kNetReadAtStart, FORM_FIELD(readAtStart)),
    field(DVX_FIELD_INT16, kNetFirstMethod + 0, offsetof(NeuralDialogRecord, methodControl)),
    field(DVX_FIELD_INT16, kNetFirstMethod + 1, offsetof(NeuralDialogRecord, methodControl)),
    field(DVX_FIELD_INT16, kNetFirstMethod + 2, offsetof(NeuralDialogRecord, methodControl)),
    field(DVX_FIELD_INT16, kNetFirstMethod + 3, offsetof(NeuralDialogRecord, methodControl)),
    field(DVX_FIELD_INT16, kNetFirstMethod + 4, offsetof(NeuralDialogRecord, methodControl)),
    field(DVX_FIELD_TEXT, kNetWeightFile, FORM_FIELD(weightFile), kWeightFileMaxChars + 1),
    field(DVX_FIELD_END, 0, 0),
};

#undef FORM_FIELD

}  // namespace

NeuralNetDialog::NeuralNetDialog(Node* block, const NeuralNetForm& form, QWidget* parent)
    : FieldDialog(QStringLiteral("Neural Net Setup"), parent), block_(block), original_(form) {
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto* shape = new QGroupBox(QStringLiteral("Network"), this);
    auto* shapeGrid = new QGridLayout(shape);
    // The limits of 32767 are the largest value of the 16-bit fields these edits are read into; a
    // net needs at least one input.
    addRow(shapeGrid, 0, QStringLiteral("&Inputs:"), integerEdit(kNetInputs, 1, 64));
    addRow(shapeGrid, 1, QStringLiteral("&Outputs:"), integerEdit(kNetOutputs, 0, 64));
    addRow(shapeGrid, 2, QStringLiteral("&Categories:"), integerEdit(kNetCategories, 0, 32767));
    addRow(shapeGrid, 3, QStringLiteral("&Hidden Layers:"), integerEdit(kNetHiddenLayers, 0, 32767));
    addRow(shapeGrid, 4, QStringLiteral("&Neurons/Layer:"), integerEdit(kNetNeurons, 0, 32767));
    addRow(shapeGrid, 5, QStringLiteral("Max E&pochs:"), integerEdit(kNetMaxEpochs, 0, 32767));
    addRow(shapeGrid, 6, QStringLiteral("Learn R&ate:"), numberEdit(kNetLearnRate));
    QLabel* rate2 = addRow(shapeGrid, 7, QStringLiteral("Momentum:"), numberEdit(kNetRate2));
    // Registered so that methodChanged() can replace the label's text.
    registerControl(kNetRate2Label, rate2);
    addRow(shapeGrid, 8, QStringLiteral("&Weight Range:"), numberEdit(kNetWeightRange));
    columns->addWidget(shape);

    auto* right = new QVBoxLayout;
    auto* method = new QGroupBox(QStringLiteral("Learning Method"), this);
    auto* methodBox = new QVBoxLayout(method);
    for (int m = 0; m < kNeuralMethodCount; ++m) {
        QRadioButton* b = radioButton(kNetFirstMethod + m, QString::fromUtf8(neuralMethodName(m)));
        methodBox->addWidget(b);
        // A switch toggles the old button off and the new one on; reacting only to "on" runs the
        // update once.
        connect(b, &QRadioButton::toggled, this, [this](bool on) { if (on) methodChanged(); });
    }
    right->addWidget(method);
    right->addWidget(checkBox(kNetLearn, QStringLiteral("&Learn")));
    right->addWidget(checkBox(kNetSaveAtEnd, QStringLiteral("&Save Weights at Sim End")));
    right->addWidget(checkBox(kNetReadAtStart, QStringLiteral("Read Weights at Sim S&tart")));
    right->addStretch(1);
    columns->addLayout(right);

    auto* fileRow = new QGridLayout;
    QLineEdit* file = textEdit(kNetWeightFile, kWeightFileMaxChars);
    file->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    addRow(fileRow, 0, QStringLiteral("Weight &File:"), file);
    layout->addLayout(fileRow);
    auto* actions = new QHBoxLayout;
    for (auto [id, label] : {std::pair{kNetReset, "&Reset"}, std::pair{kNetRead, "R&ead"},
                             std::pair{kNetFind, "Fin&d"}}) {
        auto* b = new QPushButton(QString::fromUtf8(label), this);
        b->setAutoDefault(false);
        registerControl(id, b);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    layout->addLayout(actions);
    connect(static_cast<QPushButton*>(control(kNetReset)), &QPushButton::clicked, this, [this] {
        // The numbers are checked before currentForm() reads them. After a reset that went
        // through, original_ becomes this form, so a later OK does not count the same differences
        // again. A refused reset leaves original_ alone, and they still count.
        if (!checkNumbers()) return;
        const NeuralNetForm form = currentForm();
        if (blockDialogHooks().neuralNet.reset) {
            applyNew<NeuralNetReset>(block_, form);
            if (lastEditRefused()) return;   // during a run: nothing was rebuilt
        }
        original_ = form;
    });
    connect(static_cast<QPushButton*>(control(kNetRead)), &QPushButton::clicked, this, [this] {
        // Passes on what the fields hold now, including changes not yet stored.
        if (auto& read = blockDialogHooks().neuralNet.readWeights) read(block_, currentForm());
    });
    connect(static_cast<QPushButton*>(control(kNetFind)), &QPushButton::clicked, this, [this] {
        const QString path = selectFile(this, FileKind::neuralWeights, text(kNetWeightFile));
        if (!path.isEmpty()) setText(kNetWeightFile, path.left(kWeightFileMaxChars));
    });
    addButtons(layout);

    // The radio group works with control numbers, so method 3 goes in as 623.
    NeuralDialogRecord record{form, static_cast<std::int16_t>(kNetFirstMethod + form.learningMethod)};
    _SETDLGFIELDS(handle(), kNeuralFields, &record);
    // Sets the file name again, decoded as UTF-8, and therefore has to follow the table fill.
    setText(kNetWeightFile, QString::fromUtf8(form.weightFile));
    // Comes last so that a hidden layer count dictated by the method replaces the one the table
    // put in.
    methodChanged();
}

NeuralNetForm NeuralNetDialog::currentForm() const {
    // Starting from original_ lets form members without a table row pass through unchanged. The
    // method is converted back afterwards: 622 - 620 gives 2.
    NeuralDialogRecord record{original_, static_cast<std::int16_t>(kNetFirstMethod + original_.learningMethod)};
    _GETDLGFIELDS(const_cast<NeuralNetDialog*>(this)->handle(), kNeuralFields, &record);
    record.form.learningMethod = static_cast<std::int16_t>(record.methodControl - kNetFirstMethod);
    // Disabled fields keep the values the method gives them.
    const NeuralSetupEnabling e = neuralSetupEnabling(record.form.learningMethod);
    if (!e.hiddenLayers) record.form.hiddenLayers = static_cast<std::int16_t>(e.shownHiddenLayers);
    return record.form;
}

void NeuralNetDialog::methodChanged() {
    // Method 0 applies when no button is checked.
    int method = 0;
    for (int m = 0; m < kNeuralMethodCount; ++m)
        if (isChecked(kNetFirstMethod + m)) method = m;
    const NeuralSetupEnabling e = neuralSetupEnabling(method);
    setText(kNetRate2Label, QString::fromUtf8(e.rate2Label));
    control(kNetRate2)->setEnabled(e.rate2);
    control(kNetOutputs)->setEnabled(e.outputs);
    control(kNetCategories)->setEnabled(e.categories);
    control(kNetHiddenLayers)->setEnabled(e.hiddenLayers);
    if (!e.hiddenLayers) setText(kNetHiddenLayers, QString::number(e.shownHiddenLayers));
    control(kNetNeurons)->setEnabled(e.neuronsPerLayer);
    control(kNetLearnRate)->setEnabled(e.learnRate);
    control(kNetMaxEpochs)->setEnabled(e.maxEpochs);
}

bool NeuralNetDialog::store() {
    const NeuralNetForm form = currentForm();
    // Without a store hook OK closes the dialog and changes nothing.
    if (!blockDialogHooks().neuralNet.store) return true;
    // A rebuild is refused during a run: the dialog stays open.
    applyNew<NeuralNetSetup>(block_, form, neuralSetupNeedsRebuild(original_, form));
    // The result of applyNew() is not used here: only a refusal counts as failure.
    return !lastEditRefused();
}

}  // namespace dvx::ui
