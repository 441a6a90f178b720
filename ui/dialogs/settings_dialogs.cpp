/*
 * Moves two settings structures into and out of dialog controls by tables that pair a control
 * number with a value kind and a byte offset. Each constructor creates its controls first and then
 * fills them, and store() reads them back with the same table, so both directions use one mapping.
 * The dialogs hold references, so the caller's structure must outlive them and is written in
 * place.
 */
#include "ui/dialogs/settings_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstddef>

#include "dravex.h"

namespace dvx::ui {

namespace {

// The casts are needed because brace initialization rejects narrowing from int and size_t. They
// also set the limits: a kind must fit in 8 bits, and a control number or offset may not exceed
// 32767.
constexpr DvxDlgField field(int kind, int control, std::size_t offset) {
    return DvxDlgField{static_cast<std::uint8_t>(kind), static_cast<std::int16_t>(control),
                       static_cast<std::int16_t>(offset), 0};
}

// The three method buttons share the offset of methodCode, so together they stand for one stored
// code. An offset carries no type, so when a member's type changes, the kind in its row must
// change too.
const DvxDlgField kOptimizationFields[] = {
    field(DVX_FIELD_INT16, kOptIterations, offsetof(OptimizationSettings, iterationLimit)),
    field(DVX_FIELD_DOUBLE, kOptTolerance, offsetof(OptimizationSettings, tolerance)),
    field(DVX_FIELD_INT16, kOptPowell, offsetof(OptimizationSettings, methodCode)),
    field(DVX_FIELD_INT16, kOptPolakRibiere, offsetof(OptimizationSettings, methodCode)),
    field(DVX_FIELD_INT16, kOptFletcherReeves, offsetof(OptimizationSettings, methodCode)),
    field(DVX_FIELD_CHECK, kOptEnabled, offsetof(OptimizationSettings, enabled)),
    field(DVX_FIELD_END, 0, 0),
};

// No row count is passed along with a table, so the end row must stay last.
const DvxDlgField kPageFields[] = {
    field(DVX_FIELD_DOUBLE, kPageLeft, offsetof(PageSettings, leftMargin)),
    field(DVX_FIELD_DOUBLE, kPageRight, offsetof(PageSettings, rightMargin)),
    field(DVX_FIELD_DOUBLE, kPageTop, offsetof(PageSettings, topMargin)),
    field(DVX_FIELD_DOUBLE, kPageBottom, offsetof(PageSettings, bottomMargin)),
    field(DVX_FIELD_END, 0, 0),
};

// Flags are reached by raw offset, so a platform with a wider bool has to fail the build instead
// of having only part of a flag copied.
static_assert(sizeof(bool) == 1, "the check box field is one byte");

}  // namespace

OptimizationSetupDialog::OptimizationSetupDialog(OptimizationSettings& settings, QWidget* parent)
    : FieldDialog(QStringLiteral("Optimization Setup"), parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* method = new QGroupBox(QStringLiteral("Method"), this);
    auto* methodBox = new QVBoxLayout(method);
    methodBox->addWidget(radioButton(kOptPowell, QStringLiteral("&Powell")));
    methodBox->addWidget(radioButton(kOptPolakRibiere, QStringLiteral("Polak &Ribiere")));
    methodBox->addWidget(radioButton(kOptFletcherReeves, QStringLiteral("&Fletcher Reeves")));
    auto* grid = new QGridLayout;
    // The limits are those of a signed 16-bit integer, matching the DVX_FIELD_INT16 row for this
    // control.
    addRow(grid, 0, QStringLiteral("Max &Iterations:"), integerEdit(kOptIterations, -32768, 32767));
    addRow(grid, 1, QStringLiteral("Error &Tolerance:"), numberEdit(kOptTolerance));
    layout->addLayout(grid);
    layout->addWidget(method);
    layout->addWidget(checkBox(kOptEnabled, QStringLiteral("Perform &Optimization")));
    addButtons(layout, QStringLiteral("Performing parameter optimization"));
    // A method read from a file that has no button (663) leaves all three
    // unticked; the stored code then stays.
    _SETDLGFIELDS(handle(), kOptimizationFields, &settings_);
}

// The values go straight into the caller's structure without an intermediate copy, and nothing at
// this point refuses them.
bool OptimizationSetupDialog::store() {
    _GETDLGFIELDS(handle(), kOptimizationFields, &settings_);
    return true;
}

PageSetupDialog::PageSetupDialog(PageSettings& settings, QWidget* parent)
    : FieldDialog(QStringLiteral("Page Setup"), parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
    auto* grid = new QGridLayout(margins);
    addRow(grid, 0, QStringLiteral("&Left:"), numberEdit(kPageLeft));
    addRow(grid, 1, QStringLiteral("&Right:"), numberEdit(kPageRight));
    addRow(grid, 2, QStringLiteral("&Top:"), numberEdit(kPageTop));
    addRow(grid, 3, QStringLiteral("&Bottom:"), numberEdit(kPageBottom));
    layout->addWidget(margins);
    auto* note = new QLabel(QStringLiteral("Note: margin settings are in inches (2.4 cm = 1 inch)"), this);
    note->setWordWrap(false);
    layout->addWidget(note);
    addButtons(layout);
    // The table finds controls by number through the dialog's handle, so all four margin fields
    // must exist before this call.
    _SETDLGFIELDS(handle(), kPageFields, &settings_);
}

bool PageSetupDialog::store() {
    _GETDLGFIELDS(handle(), kPageFields, &settings_);
    return true;
}

}  // namespace dvx::ui
