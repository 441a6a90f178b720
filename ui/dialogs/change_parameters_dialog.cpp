/*
 * Builds a grid of labelled fields over an array of doubles and writes the fields back on store.
 * The three constructors differ in where the doubles come from: a block's catalogue parameters,
 * the memory of an add-on block, or a plain array with no block behind it. Each sets count_ and
 * then calls build, and store later tells the three cases apart by whether block_ and addonValues_
 * are null. A parameter may also be a short text packed into the bytes of its double, so build and
 * store have to treat the same fields as text.
 */
#include "ui/dialogs/change_parameters_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/dialog_choice.h"
#include "app/dialog_rules/parameter_fields.h"
#include "model/catalogue/block_params.h"
#include "model/edits/parameter_change.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"
#include "ui/dialogs/setup_edits.h"

namespace dvx::ui {

namespace {

QString dialogTitle(int count) {
    return count > kSmallLayoutParameters ? QStringLiteral("Set User Block Parameters")
                                          : QStringLiteral("Change Parameters");
}

// Caps the rows at what the large layout holds; parameters beyond that get no field and are not
// read by build.
int shownCount(int count) { return std::min(count, kMaxLargeLayoutParameters); }

}  // namespace

// The title is worked out from the block again because the base class is constructed before count_
// has its value.
ChangeParametersDialog::ChangeParametersDialog(Node* block, QWidget* parent)
    : FieldDialog(dialogTitle(blockParamCount(block)), parent), block_(block) {
    count_ = shownCount(blockParamCount(block));
    QStringList labels;
    for (int i = 0; i < count_; ++i)
        labels << QString::fromUtf8(paramLabel(*block->blockType, i));
    build(QString::fromStdString(changeParametersTitle(block->blockType->name)), labels,
          setParams(block));
}

ChangeParametersDialog::ChangeParametersDialog(Node* block, const QStringList& labels,
                                               double* values, int count, QWidget* parent)
    : FieldDialog(dialogTitle(std::min<int>(count, static_cast<int>(labels.size()))), parent),
      block_(block), addonValues_(values) {
    // Labels and values may differ in number, and the smaller one counts: 3 labels for 5 values
    // give 3 rows, so neither list is read past its end. The values pointer is kept for store, so
    // the array must outlive the dialog.
    count_ = shownCount(std::min<int>(count, static_cast<int>(labels.size())));
    build(QString::fromStdString(addonParametersTitle(block->name)), labels, values);
}

ChangeParametersDialog::ChangeParametersDialog(const QString& groupTitle, const QStringList& labels,
                                               double* values, int count, QWidget* parent)
    : FieldDialog(dialogTitle(std::min<int>(count, static_cast<int>(labels.size()))), parent),
      block_(nullptr), addonValues_(values) {
    count_ = shownCount(std::min<int>(count, static_cast<int>(labels.size())));
    build(groupTitle, labels, values);
}

void ChangeParametersDialog::build(const QString& groupTitle, const QStringList& labels,
                                   const double* values) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(groupTitle, this);
    auto* grid = new QGridLayout(group);
    // The larger layout puts the parameters in two columns of six.
    const int perColumn = count_ > kSmallLayoutParameters ? 6 : kSmallLayoutParameters;
    // Fields fill the first column from the top, then the second. In the large layout parameter
    // index 7 goes to row 7 % 6 = 1 and grid column 2 * (7 / 6) = 2; the factor 2 leaves room for
    // a label and its field. In the small layout the column is always 0.
    for (int i = 0; i < count_; ++i) {
        const QString label = labels.value(i);
        // Whether a parameter is text depends on its label together with the block kind. Without a
        // block the fields belong to an add-on, so the user function kind stands in.
        const bool text = isTextParameter(label.toUtf8().constData(), block_ ? block_->kind : static_cast<int>(kKindUserFunction));
        QLineEdit* field = text ? textEdit(kParamValueControl + i, kTextParameterChars)
                                : numberEdit(kParamValueControl + i);
        if (text) field->setText(QString::fromStdString(unpackParameterText(values[i])));
        else setNumber(kParamValueControl + i, values[i]);
        field->setMinimumWidth(fontMetrics().averageCharWidth() * 14);
        QLabel* l = addRow(grid, i % perColumn, label, field, 2 * (i / perColumn));
        registerControl(kParamLabelControl + i, l);
    }
    layout->addWidget(group);
    addButtons(layout, block_ ? QString::fromStdString(blockHelpTopic(block_)) : QStringLiteral("userFunction block"));
    // With no parameters there is no first field to focus. The cast relies on the loop having
    // created a line edit under this id.
    if (count_ > 0) {
        auto* first = static_cast<QLineEdit*>(control(kParamValueControl));
        first->setFocus();
        first->selectAll();
    }
}

bool ChangeParametersDialog::store() {
    std::vector<double> values;
    for (int i = 0; i < count_; ++i) {
        const int id = kParamValueControl + i;
        // The kind of field is read from the control itself, so the label test need not be
        // repeated here.
        const bool isText = !control(id)->property("dvxNumberField").toBool();
        const double value = isText ? packParameterText(text(id).toStdString()) : *number(id);
        // Without a block there is nothing to record an edit on, so the values go straight into
        // the caller's array and the list stays empty. With a block the array is left alone here,
        // and the collected values are handed to the edit.
        if (addonValues_ && !block_) addonValues_[i] = value;   // the add-on host's own fields
        else values.push_back(value);
    }
    // A block's own parameters, or the ones its add-on library gave, change
    // as one edit.
    if (!addonValues_) applyNew<ParameterChange>(block_, std::move(values));
    else if (block_) applyNew<AddonParameterChange>(block_, addonValues_, std::move(values));
    return true;
}

}  // namespace dvx::ui
