// The exported dialog field helpers, called from a dlopen'ed add-on through
// the public header on a real dialog.
#include <dlfcn.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cstring>

#include "dialog_test_support.h"
#include "ui/dialogs/field_dialog.h"

namespace {

#pragma pack(push, 1)
// Packed, so the fields follow each other without gaps: gain at 0, count at 8, method at 10,
// enabled at 12, name at 13 and offset at 22, 30 bytes in all. The add-on writes and reads through
// a bare pointer, so order, types and packing must agree with its own layout.
struct AddonRecord {
    double gain;
    std::int16_t count;
    std::int16_t method;
    std::uint8_t enabled;
    char name[9];
    double offset;
};
#pragma pack(pop)

// A real dialog with one control of each sort the helpers deal with. The add-on addresses controls
// by number, so the ids here must stay in step with the ones it uses.
class AddonDialog : public dvx::ui::FieldDialog {
public:
    AddonDialog() : FieldDialog(QStringLiteral("Add-on")) {
        numberEdit(10);
        numberEdit(11);
        integerEdit(12, -32768, 32767);
        radioButton(20, QStringLiteral("A"));
        radioButton(21, QStringLiteral("B"));
        radioButton(22, QStringLiteral("C"));
        checkBox(30, QStringLiteral("On"));
        textEdit(40, 0);
        textEdit(50, 0);
    }
    // The cast is unchecked: use it for the ids of number, integer and text fields only, not for
    // the radio buttons or the check box.
    QLineEdit* edit(int id) { return static_cast<QLineEdit*>(control(id)); }

protected:
    bool store() override { return true; }
};

}  // namespace

class FieldHelperTests : public QObject {
    Q_OBJECT
    void* library_ = nullptr;
    template <typename F>
    F fn(const char* name) {
        // F must be the exact signature of the add-on's function, since neither compiler nor
        // linker can check it. The name has to be exported unmangled for dlsym() to find it.
        return reinterpret_cast<F>(::dlsym(library_, name));
    }

private slots:
    void initTestCase() {
        // RTLD_NOW resolves the add-on's functions while loading, so a helper the program does not
        // export fails here with a readable message and not in the middle of a test.
        library_ = ::dlopen(DIALOG_FIELDS_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library_, ::dlerror());
    }
    void cleanupTestCase() { ::dlclose(library_); }
    void cleanup() { DVX_VERIFY_NO_DIALOG_LEFT_OPEN(); }

    void tableEntriesAreSevenBytes() {
        // The entry size is part of the binary interface: the add-on's tables are compiled
        // separately, and a padded entry would shift all those after it.
        QCOMPARE(fn<int (*)()>("dvxTestTableEntrySize")(), 7);
    }

    void fillStopsAtTheTextEntryLeavingTheFocus() {
        AddonDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        AddonRecord record{};
        // The sum is 0.30000000000000004 as a double; 14 significant digits turn it into 0.3,
        // which shows that the rounding takes place.
        record.gain = 0.1 + 0.2;
        record.count = -7;
        record.method = 21;
        record.enabled = 1;
        std::strcpy(record.name, "motor");
        record.offset = 5;
        // The focus is put on a known field first, so that the check further down can tell that
        // the fill did not move it.
        dialog.edit(12)->setFocus();
        fn<void (*)(DvxWindow*, AddonRecord*)>("dvxTestFill")(dialog.handle(), &record);
        QCOMPARE(dialog.edit(10)->text(), QStringLiteral("0.3"));   // "%.14g"
        QCOMPARE(dialog.edit(12)->text(), QStringLiteral("-7"));
        QVERIFY(!dialog.isChecked(20) && dialog.isChecked(21) && !dialog.isChecked(22));
        QVERIFY(dialog.isChecked(30));
        QCOMPARE(dialog.edit(40)->text(), QString());   // texts are not filled
        QCOMPARE(dialog.edit(11)->text(), QString());   // nor anything after them
        QCOMPARE(QApplication::focusWidget(), dialog.edit(12));

        // A table without texts fills every field and selects the first.
        fn<void (*)(DvxWindow*, AddonRecord*)>("dvxTestFillNumbers")(dialog.handle(), &record);
        QCOMPARE(dialog.edit(11)->text(), QStringLiteral("5"));
        QCOMPARE(QApplication::focusWidget(), dialog.edit(11));
        QCOMPARE(dialog.edit(11)->selectedText(), QStringLiteral("5"));
    }

    void readBackTakesTypedValuesRadioChoiceAndBoundedText() {
        AddonDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dvx::test::typeInto(dialog.edit(10), QStringLiteral("PI"));
        dvx::test::typeInto(dialog.edit(11), QStringLiteral("e"));
        dvx::test::typeInto(dialog.edit(12), QStringLiteral("42"));
        dvx::test::clickButton(dialog.control(22));
        dvx::test::typeInto(dialog.edit(40), QStringLiteral("abcdefghijkl"));
        // The record starts with values that differ from the expected ones: method 20 against 22,
        // enabled 1 against an unchecked box, and a name full of x without a terminating zero. A
        // field the helper fails to write is thus noticed.
        AddonRecord record{};
        record.method = 20;
        record.enabled = 1;
        std::memset(record.name, 'x', sizeof record.name);
        fn<void (*)(DvxWindow*, AddonRecord*)>("dvxTestRead")(dialog.handle(), &record);
        // Packed fields are copied out before comparing (no reference to them).
        const double gain = record.gain, offset = record.offset;
        const int count = record.count, method = record.method, enabled = record.enabled;
        QCOMPARE(gain, 3.141592653589793);
        QCOMPARE(offset, 2.718281828);
        QCOMPARE(count, 42);
        QCOMPARE(method, 22);
        QCOMPARE(enabled, 0);
        // A 9-byte buffer: 8 characters and the terminating zero.
        QCOMPARE(QByteArray(record.name), QByteArray("abcdefgh"));
    }

    // The names of the constants are taken in either case, and E stands for 2.718281828, not for
    // the full double. Otherwise the leading number counts: reading "1,5" stops at the comma and
    // gives 1, and a text without a number gives 0.
    void floatReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("PI") << "PI" << 3.141592653589793;
        QTest::newRow("pI") << "pI" << 3.141592653589793;
        QTest::newRow("E") << "E" << 2.718281828;
        QTest::newRow("leading number") << "1.5e3volts" << 1500.0;
        QTest::newRow("blank first") << "  -2.5" << -2.5;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("comma") << "1,5" << 1.0;
    }
    void floatReading() {
        QFETCH(QString, text);
        QFETCH(double, value);
        AddonDialog dialog;
        // Set directly and not typed, so that texts a key filter might refuse reach the helper.
        // The dialog is never shown; the helpers work on its controls all the same.
        dialog.edit(10)->setText(text);
        QCOMPARE(fn<double (*)(DvxWindow*, int)>("dvxTestGetFloat")(dialog.handle(), 10), value);
    }

    void floatAndHexWriting() {
        AddonDialog dialog;
        fn<void (*)(DvxWindow*, int, double)>("dvxTestSetFloat")(dialog.handle(), 10, 1.0 / 3.0);
        QCOMPARE(dialog.edit(10)->text(), QStringLiteral("0.33333333333333"));
        // Writing keeps only the low byte: 0x1AB becomes AB. Reading, checked below, takes a full
        // 32-bit value with digits in mixed case.
        fn<void (*)(DvxWindow*, int, int)>("dvxTestSetHex")(dialog.handle(), 50, 0x1AB);
        QCOMPARE(dialog.edit(50)->text(), QStringLiteral("AB"));
        dialog.edit(50)->setText(QStringLiteral("7fffFFFF"));
        QCOMPARE(fn<std::int32_t (*)(DvxWindow*, int)>("dvxTestGetHex")(dialog.handle(), 50), 0x7FFFFFFF);
    }

    // The add-on builds its own dialog with two radio groups; the user picks
    // in the second group only.
    void addonOwnDialogWithTwoRadioGroups() {
        struct Params { std::int16_t inference, defuzzification; } params{102, 201};
        // The add-on fills this struct through a pointer, so the two 16-bit fields must lie
        // together without padding.
        static_assert(sizeof(Params) == 4);
        // The scenario only notes what it sees, and the checks follow once the dialog is closed. A
        // failing QVERIFY inside the lambda would return from the lambda alone and leave the
        // dialog open.
        bool shownChoice = false, otherGroupKept = false;
        QString title;
        dvx::test::onNextModal([&](QWidget* dialog) {
            auto* d = qobject_cast<dvx::ui::FieldDialog*>(dialog);
            title = dialog->windowTitle();
            shownChoice = d->isChecked(102) && d->isChecked(201);
            dvx::test::clickButton(d->control(203));
            // Read after the click in the second group: if all the buttons formed one group,
            // choosing 203 would have cleared 102.
            otherGroupKept = d->isChecked(102);
            dvx::test::pressOk(dialog);
        });
        const int result = fn<int (*)(Params*)>("dvxTestCustomDialog")(&params);
        QCOMPARE(result, DVX_IDOK);
        QCOMPARE(title, QStringLiteral("Custom Change Params"));
        QVERIFY(shownChoice);
        QVERIFY(otherGroupKept);
        QCOMPARE(int(params.inference), 102);
        QCOMPARE(int(params.defuzzification), 203);

        // The second run changes the first group and then cancels, so 102 must still be in the
        // struct although 101 was clicked.
        dvx::test::onNextModal([](QWidget* dialog) {
            dvx::test::clickButton(qobject_cast<dvx::ui::FieldDialog*>(dialog)->control(101));
            dvx::test::pressCancel(dialog);
        });
        QCOMPARE(fn<int (*)(Params*)>("dvxTestCustomDialog")(&params), DVX_IDCANCEL);
        QCOMPARE(int(params.inference), 102);
    }

    void handlesOfClosedDialogsAndUnknownControlsAreIgnored() {
        // Created with new, so that it can be destroyed in the middle of the test while its handle
        // is kept.
        auto* dialog = new AddonDialog;
        DvxWindow* handle = dialog->handle();
        auto getFloat = fn<double (*)(DvxWindow*, int)>("dvxTestGetFloat");
        dialog->edit(10)->setText(QStringLiteral("4"));
        QCOMPARE(getFloat(handle, 10), 4.0);
        QCOMPARE(getFloat(handle, 999), 0.0);
        delete dialog;
        // The same handle gave 4 a moment ago. After the dialog is gone it reads as 0, as the
        // unknown control 999 does.
        QCOMPARE(getFloat(handle, 10), 0.0);
        AddonRecord record{};
        record.gain = 9;
        fn<void (*)(DvxWindow*, AddonRecord*)>("dvxTestRead")(handle, &record);
        const double gain = record.gain;
        // Reading through a dead handle leaves the record untouched, so the 9 put in before the
        // call is still there.
        QCOMPARE(gain, 9.0);
    }
};

int runFieldHelperTests(int argc, char** argv) {
    FieldHelperTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "field_helpers_test.moc"
