// The dialog field helpers exported to add-on libraries (dravex.h). They
// work on any live FieldDialog through its handle; an unknown handle or a
// control number the dialog does not have is ignored (reads give 0).
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cstring>

#include "app/dialog_rules/dialog_numbers.h"
#include "dravex.h"
#include "ui/dialogs/field_dialog.h"

using dvx::ui::FieldDialog;

namespace {

// Null stands for both a dead handle and a control the dialog lacks. qobject_cast hands null on,
// so the button helpers below need a single test, which also covers controls that are not buttons.
QWidget* controlOf(DvxWindow* dialog, int id) {
    FieldDialog* d = FieldDialog::fromHandle(dialog);
    return d ? d->control(id) : nullptr;
}

void writeText(DvxWindow* dialog, int id, const std::string& text) {
    if (FieldDialog* d = FieldDialog::fromHandle(dialog)) d->setText(id, QString::fromStdString(text));
}

std::string readText(DvxWindow* dialog, int id) {
    FieldDialog* d = FieldDialog::fromHandle(dialog);
    return d ? d->text(id).toStdString() : std::string();
}

template <typename T>
T fieldAt(const void* record, int offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

// T decides how many bytes are written, so the argument must have the exact type of the record
// member. This is why the check box entry below names std::uint8_t: its conditional yields an int,
// which would overwrite the bytes behind a one-byte member.
template <typename T>
void putField(void* record, int offset, T value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// Entry i of a field table as a value (the table has no alignment).
DvxDlgField entryAt(const DvxDlgField* table, int i) {
    DvxDlgField e;
    // Entries lie 7 bytes apart, one byte of kind and three 16-bit values, so entry 2 starts at
    // byte 14.
    std::memcpy(&e, reinterpret_cast<const char*>(table) + 7 * i, sizeof e);
    return e;
}

// Tells a radio button from a plain number: 16-bit entries next to each other with the same offset
// form one group. Only direct neighbours are compared, so a group's entries must stand together.
// Reading entry i + 1 needs entry i not to be the end entry, which both callers have ruled out by
// then.
bool sharesOffsetWithNeighbour(const DvxDlgField* table, int i, const DvxDlgField& e) {
    if (i > 0) {
        const DvxDlgField prev = entryAt(table, i - 1);
        if (prev.kind == DVX_FIELD_INT16 && prev.offset == e.offset) return true;
    }
    const DvxDlgField next = entryAt(table, i + 1);
    return next.kind == DVX_FIELD_INT16 && next.offset == e.offset;
}

bool isChecked(DvxWindow* dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(controlOf(dialog, id));
    return b && b->isChecked();
}

void setChecked(DvxWindow* dialog, int id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(controlOf(dialog, id))) b->setChecked(on);
}

// A 16-bit number field: the leading whole number, 0 when there is none.
std::int16_t readInt16(DvxWindow* dialog, int id) {
    const double v = dvx::readDialogNumber(readText(dialog, id));
    // The tests are negated so that a NaN, for which every comparison is false, is caught here and
    // never reaches the cast. 40000 gives 32767, and 12.9 is cut to 12.
    if (!(v > -32768.0)) return -32768;
    if (!(v < 32767.0)) return 32767;
    return static_cast<std::int16_t>(v);
}

}  // namespace

extern "C" {

void _SETDLGFLOAT(DvxWindow* dialog, int id, double value) {
    writeText(dialog, id, dvx::formatDialogNumber(value));
}

double _GETDLGFLOAT(DvxWindow* dialog, int id) {
    return dvx::readDialogNumber(readText(dialog, id));
}

void _SETDLGHEX(DvxWindow* dialog, int id, int value) {
    writeText(dialog, id, dvx::formatDialogHex(value));
}

int32_t _GETDLGHEX(DvxWindow* dialog, int id) {
    return dvx::readDialogHex(readText(dialog, id));
}

// Fills controls in table order up to the first text or unknown kind, so those entries belong
// behind all others. The focus step at the end runs only when the end entry was reached.
void _SETDLGFIELDS(DvxWindow* dialog, const DvxDlgField* table, void* record) {
    if (!FieldDialog::fromHandle(dialog) || !table || !record) return;
    for (int i = 0;; ++i) {
        const DvxDlgField e = entryAt(table, i);
        if (e.kind == DVX_FIELD_END) break;
        if (e.kind == DVX_FIELD_DOUBLE) {
            _SETDLGFLOAT(dialog, e.control, fieldAt<double>(record, e.offset));
        } else if (e.kind == DVX_FIELD_INT16) {
            const std::int16_t v = fieldAt<std::int16_t>(record, e.offset);
            // A group's member holds the control number of the chosen button: with 812 in the
            // record, button 812 is ticked and the others get false.
            if (sharesOffsetWithNeighbour(table, i, e)) setChecked(dialog, e.control, v == e.control);
            else writeText(dialog, e.control, std::to_string(v));
        } else if (e.kind == DVX_FIELD_CHECK) {
            setChecked(dialog, e.control, fieldAt<std::uint8_t>(record, e.offset) != 0);
        } else {
            return;   // texts and unknown kinds end the filling; the focus stays
        }
    }
    const DvxDlgField first = entryAt(table, 0);
    if (first.kind == DVX_FIELD_END) return;
    if (QWidget* w = controlOf(dialog, first.control)) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    }
}

void _GETDLGFIELDS(DvxWindow* dialog, const DvxDlgField* table, void* record) {
    if (!FieldDialog::fromHandle(dialog) || !table || !record) return;
    for (int i = 0;; ++i) {
        const DvxDlgField e = entryAt(table, i);
        switch (e.kind) {
        case DVX_FIELD_END:
            return;
        case DVX_FIELD_DOUBLE:
            putField(record, e.offset, _GETDLGFLOAT(dialog, e.control));
            break;
        case DVX_FIELD_INT16:
            // In a group only the ticked button writes, and it writes its own control number. With
            // none ticked the member keeps its old value, so the caller must initialise the record
            // first.
            if (!sharesOffsetWithNeighbour(table, i, e)) putField(record, e.offset, readInt16(dialog, e.control));
            else if (isChecked(dialog, e.control)) putField(record, e.offset, e.control);
            break;
        case DVX_FIELD_CHECK:
            putField<std::uint8_t>(record, e.offset, isChecked(dialog, e.control) ? 1 : 0);
            break;
        case DVX_FIELD_TEXT: {
            if (e.maxLength <= 0) break;
            const std::string text = readText(dialog, e.control);
            // maxLength includes the closing zero: with 5, "abcdefg" is stored as "abcd" and the
            // zero. The test above keeps a length of 0 from wrapping to a huge unsigned value
            // here.
            const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(e.maxLength) - 1);
            char* out = static_cast<char*>(record) + e.offset;
            std::memcpy(out, text.data(), n);
            out[n] = '\0';
            break;
        }
        default:
            break;
        }
    }
}

}  // extern "C"
