/*
 * Builds the linear system form, keeps its controls in step with the chosen method and stores the
 * result on the block as one edit. The constructor creates the controls first and fills them from
 * the form afterwards, since filling and reading go by control number. Toggles lead to
 * updateEnabling(), which switches the fields and swaps the dT value. store() works on a copy of
 * form_, and form_ takes over the edit's form only once the edit has been applied, so the counts
 * shown then come from the stored state.
 */
#include "ui/dialogs/linear_system_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/dialog_numbers.h"
#include "app/dialog_rules/rename_rules.h"
#include "engine/sim_settings.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/setup_edits.h"

namespace dvx::ui {

namespace {

QString listText(const std::vector<double>& values) {
    return QString::fromStdString(numberListText(values));
}

}  // namespace

LinearSystemDialog::LinearSystemDialog(Node* block, const LinearSystemForm& form, bool stateSpace,
                                       QWidget* parent)
    : FieldDialog(stateSpace ? QStringLiteral("State Space Setup") : QStringLiteral("Transfer Function Setup"),
                  parent),
      block_(block), form_(form), stateSpace_(stateSpace) {
    auto* layout = new QVBoxLayout(this);
    auto* method = new QGroupBox(QStringLiteral("Specification Method"), this);
    auto* methodRow = new QHBoxLayout(method);
    if (!stateSpace) methodRow->addWidget(radioButton(kLinPolynomial, QStringLiteral("&Polynomial Coefficient")));
    methodRow->addWidget(radioButton(kLinMatFile, QStringLiteral(".m&at File")));
    methodRow->addWidget(radioButton(kLinMFile, QStringLiteral(".&m File")));
    // The state space form has no polynomial button; the cast gives null for it and the loop
    // passes on. One switch toggles two buttons, so the handler may run twice, which is why it
    // works from the current state alone.
    for (int id : {kLinPolynomial, kLinMatFile, kLinMFile})
        if (auto* b = qobject_cast<QRadioButton*>(control(id)))
            connect(b, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    layout->addWidget(method);

    auto* grid = new QGridLayout;
    int row = 0;
    const int wide = fontMetrics().averageCharWidth() * 36;
    if (!stateSpace) {
        addRow(grid, row++, QStringLiteral("&Gain:"), numberEdit(kLinGain));
        QLineEdit* num = textEdit(kLinNumerator, 255);
        num->setMinimumWidth(wide);
        addRow(grid, row++, QStringLiteral("&Numerator:"), num);
        addRow(grid, row++, QStringLiteral("&Denominator:"), textEdit(kLinDenominator, 255));
    }
    addRow(grid, row++, QStringLiteral("&Initial Value:"), textEdit(kLinInitial, 255));
    QCheckBox* discrete = checkBox(kLinDiscrete, QStringLiteral("Dis&crete"));
    grid->addWidget(discrete, row, 0);
    auto* dtRow = new QHBoxLayout;
    auto* dtLabel = new QLabel(QStringLiteral("d&T:"), this);
    QLineEdit* dt = numberEdit(kLinSampleTime);
    dtLabel->setBuddy(dt);
    dtRow->addWidget(dtLabel);
    dtRow->addWidget(dt);
    grid->addLayout(dtRow, row++, 1);
    connect(discrete, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    QLineEdit* file = textEdit(kLinFile, 64);
    file->setMinimumWidth(wide);
    addRow(grid, row++, QStringLiteral("&File:"), file);
    layout->addLayout(grid);

    auto* fileButtons = new QHBoxLayout;
    auto* select = new QPushButton(QStringLiteral("&Select File..."), this);
    auto* browse = new QPushButton(QStringLiteral("&Browse File..."), this);
    // A push button in a QDialog is auto-default unless told otherwise, and could then take Enter
    // away from OK.
    for (QPushButton* b : {select, browse}) {
        b->setAutoDefault(false);
        fileButtons->addWidget(b);
    }
    registerControl(kLinSelect, select);
    registerControl(kLinBrowse, browse);
    fileButtons->addStretch(1);
    layout->addLayout(fileButtons);
    connect(select, &QPushButton::clicked, this, [this] {
        // The button is disabled for the polynomial method, so the second branch stands for the
        // .mat file method.
        const FileKind kind = chosenMethod() == LinearSpec::mFile ? FileKind::matlabM : FileKind::matlabMat;
        const QString path = selectFile(this, kind, text(kLinFile));
        if (!path.isEmpty()) setText(kLinFile, path);
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // Resolves the name as store() does, so the editor opens the same file that store() will
        // look for. A blank name does nothing.
        const QString name = text(kLinFile).trimmed();
        if (!name.isEmpty()) openInEditor(QString::fromStdString(resolveInDiagramFolder(name.toStdString())));
    });

    auto* counts = new QGridLayout;
    for (auto [id, label, col] : {std::tuple{kLinStates, "State Count:", 0},
                                  std::tuple{kLinInputs, "Input Count:", 2},
                                  std::tuple{kLinOutputs, "Output Count:", 4}}) {
        auto* value = new QLabel(this);
        registerControl(id, value);
        counts->addWidget(new QLabel(QString::fromUtf8(label), this), 0, col);
        counts->addWidget(value, 0, col + 1);
    }
    layout->addLayout(counts);
    layout->addWidget(new QLabel(QStringLiteral("(Rightmost values correspond to lowest order states)"), this));
    addButtons(layout, QString::fromStdString(blockHelpTopic(block)));

    // A state space form may still carry the polynomial method, for which this variant has no
    // button; it is shown as the .mat file method instead.
    const LinearSpec shown = stateSpace && form.method == LinearSpec::polynomial ? LinearSpec::matFile : form.method;
    setChecked(shown == LinearSpec::polynomial ? kLinPolynomial
               : shown == LinearSpec::matFile  ? kLinMatFile
                                               : kLinMFile,
               true);
    if (!stateSpace) {
        setNumber(kLinGain, form.gain);
        setText(kLinNumerator, listText(form.numerator));
        setText(kLinDenominator, listText(form.denominator));
    }
    setText(kLinInitial, form.initialValues.empty() ? QStringLiteral("0") : listText(form.initialValues));
    setChecked(kLinDiscrete, form.discrete);
    setText(kLinFile, QString::fromStdString(form.fileName).toLower());
    showCounts();
    // The dT field is given no value above: updateEnabling() fills it, either through the toggled
    // signals or in this call.
    updateEnabling();
}

LinearSpec LinearSystemDialog::chosenMethod() const {
    if (isChecked(kLinPolynomial)) return LinearSpec::polynomial;
    if (isChecked(kLinMatFile)) return LinearSpec::matFile;
    return LinearSpec::mFile;
}

void LinearSystemDialog::showCounts() {
    setText(kLinStates, QString::number(form_.stateCount));
    setText(kLinInputs, QString::number(form_.inputCount));
    setText(kLinOutputs, QString::number(form_.outputCount));
}

void LinearSystemDialog::updateEnabling() {
    const bool polynomial = chosenMethod() == LinearSpec::polynomial;
    for (int id : {kLinGain, kLinNumerator, kLinDenominator})
        if (QWidget* w = control(id)) w->setEnabled(polynomial);
    for (int id : {kLinFile, kLinSelect, kLinBrowse}) control(id)->setEnabled(!polynomial);
    // dT shows the block's sample time while "Discrete" is ticked and the
    // simulation step otherwise; a value typed before unticking comes back.
    const bool discrete = isChecked(kLinDiscrete);
    QWidget* dt = control(kLinSampleTime);
    // The field's enabled state remembers the last "Discrete" state. A new edit starts enabled,
    // which would look like "ticked", so the "dvxShown" property marks whether a value has been
    // put in yet. Returning when nothing changed keeps a method switch from overwriting a dT being
    // typed.
    if (discrete == dt->isEnabled() && dt->property("dvxShown").toBool()) return;
    // Runs on the change from ticked to unticked, before the step size replaces the text. Typing
    // 0.2 and unticking puts 0.2 in form_.sampleTime, and ticking again shows 0.2. Text that gives
    // no number leaves the earlier value.
    if (!discrete && dt->isEnabled() && dt->property("dvxShown").toBool())
        if (const std::optional<double> typed = number(kLinSampleTime)) form_.sampleTime = *typed;
    dt->setProperty("dvxShown", true);
    dt->setEnabled(discrete);
    // A sample time of zero or less counts as unset and shows the default.
    setNumber(kLinSampleTime, discrete ? (form_.sampleTime > 0 ? form_.sampleTime : kDefaultSampleTime)
                                       : simSettings().stepSize);
}

bool LinearSystemDialog::store() {
    LinearSystemForm form = form_;
    form.method = chosenMethod();
    std::string bad;
    // Writes `out` only when the whole text parses; otherwise `bad` supplies the message and the
    // field concerned is refused.
    auto readList = [&](int id, std::vector<double>& out) {
        const std::optional<std::vector<double>> list = parseNumberList(text(id).toStdString(), &bad);
        if (!list) {
            refuse(control(id), QString::fromStdString(invalidNumberMessage(bad)));
            return false;
        }
        out = *list;
        return true;
    };
    if (!readList(kLinInitial, form.initialValues)) return false;
    // Only the chosen method's fields are read. The other method's values stay as form_ had them,
    // so changing to a file keeps the polynomials in the form.
    if (form.method == LinearSpec::polynomial) {
        if (!readList(kLinNumerator, form.numerator) || !readList(kLinDenominator, form.denominator))
            return false;
        // Checks the lists as typed; leading zeros are dropped only after the check has passed.
        switch (checkPolynomial(form.numerator, form.denominator)) {
        case PolynomialCheck::emptyDenominator:
            refuse(control(kLinDenominator), QString());
            return false;
        case PolynomialCheck::numeratorTooLong:
            refuse(control(kLinNumerator), QString::fromUtf8(kNumeratorTooLongMessage), DVX_MB_ICONHAND);
            return false;
        case PolynomialCheck::ok: break;
        }
        form.numerator = dropLeadingZeros(form.numerator);
        form.denominator = dropLeadingZeros(form.denominator);
        // The optional is used without a test, so the field has to hold a valid number by the time
        // store() runs.
        form.gain = *number(kLinGain);
    } else {
        form.fileName = text(kLinFile).trimmed().toStdString();
        // Only the existence test uses the resolved path; the form keeps the trimmed name as
        // typed.
        if (form.fileName.empty() || !QFileInfo::exists(QString::fromStdString(resolveInDiagramFolder(form.fileName)))) {
            refuse(control(kLinFile), QString::fromStdString(cannotFindMessage(form.fileName)));
            return false;
        }
    }
    form.discrete = isChecked(kLinDiscrete);
    // While unticked the field shows the simulation step, which must not become the block's sample
    // time; the copy then keeps the value from form_.
    if (form.discrete) form.sampleTime = *number(kLinSampleTime);
    // The file is read and the form stored as one edit; a file that cannot
    // be read changes nothing.
    auto edit = std::make_shared<LinearSystemSetup>(block_, std::move(form));
    // The form was moved into the edit, so from here on it is read through `edit`, which stays
    // shared to make the result available after applying.
    if (!applyEdit(edit)) {
        refuse(control(kLinFile), QString());
        return false;
    }
    form_ = edit->form;
    showCounts();
    return true;
}

}  // namespace dvx::ui
