// Every main dialog rendered at the default diagram font and at 18 points:
// no label, button or group title is narrower or lower than its text, and
// the renderings are written for a look by eye.
#include <QDir>
#include <QTemporaryDir>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QRadioButton>
#include <QSet>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "model/catalogue/catalogue.h"
#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "files/diagram_font.h"
#include "files/page_settings.h"
#include "model/blocks.h"
#include "dialog_test_support.h"
#include "ui/dialogs/change_parameters_dialog.h"
#include "ui/dialogs/code_gen_setup_dialog.h"
#include "ui/dialogs/data_file_dialogs.h"
#include "ui/dialogs/linear_system_dialog.h"
#include "ui/dialogs/neural_net_dialog.h"
#include "ui/dialogs/rename_dialog.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/dialogs/simulation_setup_dialog.h"

using namespace dvx::ui;
using dvx::Node;

namespace {

// Each call creates a new block at 10, 10 from the type's catalogue name, so no two dialogs of the
// list below share one.
Node* make(const char* type) { return dvx::createBlockOfType(dvx::findBlockType(type), 10, 10); }

using Factory = std::function<std::unique_ptr<QDialog>()>;

// The setup dialog of a new linear system block, filled as the gesture
// fills it.
std::unique_ptr<QDialog> linearSystemDialog(const char* type, bool stateSpace) {
    Node* block = make(type);
    dvx::LinearSystemForm form;
    // The load hook copies the block's state into the form before the constructor gets it. The
    // hooks are set up again by freshModel() in init(), so this works only from inside a test.
    dvx::blockDialogHooks().linearSystem.load(block, form);
    return std::make_unique<LinearSystemDialog>(block, form, stateSpace);
}

// Pairs a name with a factory instead of a finished dialog: each dialog is built only when a loop
// reaches it, with the font and model of that moment, and a test can go through the list twice
// with new dialogs. The name labels failures and becomes the file name of the rendering.
std::vector<std::pair<QString, Factory>> dialogs() {
    // Static, so that the lambdas can use the three without capturing them and they outlive the
    // returned list. They are not part of what init() resets: whatever is written to them stays
    // for the tests that follow.
    static dvx::SimSettings sim;
    static dvx::OptimizationSettings opt;
    static dvx::PageSettings page;
    return {
        {"change_parameters", [] { return std::make_unique<ChangeParametersDialog>(make("sinusoid")); }},
        {"simulation_setup", [] { return std::make_unique<SimulationSetupDialog>(sim); }},
        {"optimization_setup", [] { return std::make_unique<OptimizationSetupDialog>(opt); }},
        {"page_setup", [] { return std::make_unique<PageSetupDialog>(page); }},
        {"data_file_import", [] { return std::make_unique<DataFileDialog>(make("import")); }},
        {"data_file_export", [] { return std::make_unique<DataFileDialog>(make("export")); }},
        {"map_setup", [] { return std::make_unique<DataFileDialog>(make("map")); }},
        {"setup_text_compound", [] {
             Node* c = dvx::createBlock(&dvx::compoundBlockType(), 0, 0, 1, 1);
             // The result of renameFormFor() is dereferenced unchecked, so a block used with
             // RenameDialog here must be of a kind that has a rename form.
             return std::make_unique<RenameDialog>(c, *dvx::renameFormFor(c));
         }},
        {"set_variable_name", [] {
             Node* v = make("variable");
             return std::make_unique<RenameDialog>(v, *dvx::renameFormFor(v));
         }},
        {"rename_single_line", [] {
             Node* b = make("button");
             return std::make_unique<RenameDialog>(b, *dvx::renameFormFor(b));
         }},
        {"dll_setup", [] {
             Node* f = make("userFunction");
             // The name is set before the dialog is built, since the keyboard test presses Enter
             // on the dialog as it opens and expects it to be accepted.
             dvx::setBlockName(f, "mylib.Filter");
             return std::make_unique<DllSetupDialog>(f);
         }},
        {"neural_net_setup", [] { return std::make_unique<NeuralNetDialog>(make("neuralNet"), dvx::NeuralNetForm{}); }},
        {"transfer_function_setup", [] { return linearSystemDialog("transferFunction", false); }},
        {"state_space_setup", [] { return linearSystemDialog("stateSpace", true); }},
        {"code_gen_setup", [] {
             // Static, so that the folder is still there while the returned dialog is in use; it
             // is removed when the program ends. From the second call on the two subfolders exist
             // already and mkdir() just returns false.
             static QTemporaryDir dir;
             QDir(dir.path()).mkdir(QStringLiteral("generated"));
             QDir(dir.path()).mkdir(QStringLiteral("models"));
             return std::make_unique<CodeGenSetupDialog>("tank.c", dir.path());
         }},
    };
}

}  // namespace

// Each test, and each data row of labelsFit, runs between init() and cleanup(). The loops stop at
// the first dialog that fails, because a failed QVERIFY returns from the test function; the
// failure text therefore starts with the dialog's name.
class DialogRenderingTests : public QObject {
    Q_OBJECT
private slots:
    void init() { dvx::test::freshModel(); }
    void cleanup() {
        // QtTest calls cleanup() after a failed test too, so an 18 point font never reaches the
        // next test. It comes before the macro, which returns from cleanup() when a dialog was
        // left open.
        dvx::setDiagramFont(dvx::kDefaultFontSize, dvx::kDefaultFontFace);
        DVX_VERIFY_NO_DIALOG_LEFT_OPEN();
    }

    // The measuring itself: a label squeezed below its text and two
    // controls sharing a shortcut letter are found.
    void squeezedLabelsAndSharedShortcutsAreFound() {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* squeezed = new QLabel(QStringLiteral("Max Truncation Error:"), &dialog);
        // Thirty pixels are too few for this text, while the other three widgets keep the size the
        // layout gives them and must not be reported.
        squeezed->setFixedWidth(30);
        auto* fits = new QLabel(QStringLiteral("Gain:"), &dialog);
        auto* a = new QCheckBox(QStringLiteral("&Learn"), &dialog);
        auto* b = new QCheckBox(QStringLiteral("&Limit"), &dialog);
        for (QWidget* w : {static_cast<QWidget*>(squeezed), static_cast<QWidget*>(fits),
                           static_cast<QWidget*>(a), static_cast<QWidget*>(b)})
            layout->addWidget(w);
        dialog.show();
        // The measuring skips widgets that are not visible, so the dialog has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QStringList clipped = dvx::test::clippedTexts(&dialog);
        // The count is compared first: on a mismatch the test returns here, and front() is not
        // called on an empty list.
        QCOMPARE(clipped.size(), 1);
        // Only the start is compared, because the entry goes on with the measured sizes, which
        // depend on the font of the machine.
        QVERIFY(clipped.front().startsWith(QStringLiteral("Max Truncation Error:")));
        // Both shortcuts come down to the letter l, and the texts sharing a letter are sorted
        // before they are joined, which makes the expected string a fixed one.
        QCOMPARE(dvx::test::clashingMnemonics(&dialog), QStringList{"&Learn / &Limit"});
    }

    // From the keyboard alone: Tab from the first field reaches every
    // enabled control (a radio group is one stop, its checked button),
    // Escape cancels and Enter in the first field is OK.
    void keyboardReachesEveryControl() {
        for (auto& [name, factory] : dialogs()) {
            std::unique_ptr<QDialog> dialog = factory();
            dialog->show();
            // Waits for the active window and not just an exposed one: before that there is no
            // focus widget to send keys to.
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            QWidget* first = QApplication::focusWidget();
            QVERIFY2(first && dialog->isAncestorOf(first), qPrintable(name + ": no field has the focus"));
            QList<QWidget*> wanted;
            for (QWidget* w : dialog->findChildren<QWidget*>()) {
                auto* radio = qobject_cast<QRadioButton*>(w);
                // Tab enters a radio group at its checked button only, so the unchecked ones would
                // be reported as missed.
                if (radio && !radio->isChecked()) continue;
                // Visible and enabled are asked for after show(), as children of a hidden dialog
                // do not count as visible. A widget with a focus proxy passes the focus on and
                // never holds it itself. The last condition leaves out widgets whose grandparent
                // is a scroll area, which are those lying directly in its viewport.
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                    !qobject_cast<QAbstractScrollArea*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                    wanted << w;
            }
            QSet<QWidget*> seen;
            // Goes round the tab ring about twice, for example 12 presses for 5 wanted controls,
            // so that stops which are not in the wanted list do not use up the presses. The focus
            // is noted before each Tab, which counts the first field as well.
            for (int i = 0; i < 2 * wanted.size() + 2; ++i) {
                seen.insert(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QStringList missed;
            for (QWidget* w : wanted)
                if (!seen.contains(w))
                    missed << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                                  (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                                     : w->objectName());
            QVERIFY2(missed.isEmpty(), qPrintable(name + ": " + missed.join(", ")));

            // The Tab presses may have ended anywhere, so Escape is sent from the field where the
            // user would start.
            first->setFocus();
            QTest::keyClick(first, Qt::Key_Escape);
            // Rejected is also the result a dialog has before it ends, so it is the hidden state
            // that shows Escape has closed it.
            QVERIFY2(!dialog->isVisible() && dialog->result() == QDialog::Rejected, qPrintable(name));
        }
        // A second pass with new dialogs, since those of the first were ended by Escape and the
        // focus has to be where the dialog itself puts it.
        for (auto& [name, factory] : dialogs()) {
            std::unique_ptr<QDialog> dialog = factory();
            dialog->show();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            // Cleared for each dialog, so that the message compared below can only come from this
            // Enter.
            dvx::test::recordingHost().clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (name == QStringLiteral("state_space_setup")) {
                // Its file is not there: refused, and the dialog stays.
                QVERIFY(dialog->isVisible());
                QCOMPARE(dvx::test::recordingHost().lastMessage(), std::string("Can't find dabcd.m."));
                // Ends the dialog by hand; continue then skips the check for Accepted, which this
                // one cannot meet.
                dialog->reject();
                continue;
            }
            QVERIFY2(!dialog->isVisible() && dialog->result() == QDialog::Accepted, qPrintable(name));
        }
    }

    // A size is passed on with its sign: labelsFit() compares the dialog's point size with the
    // absolute value, so -18 asks for 18 points.
    void labelsFit_data() {
        QTest::addColumn<int>("fontSize");
        QTest::newRow("default font") << dvx::kDefaultFontSize;
        QTest::newRow("18 points") << -18;
    }
    void labelsFit() {
        QFETCH(int, fontSize);
        // Set before the factories run, so that the dialogs are built with this font.
        dvx::setDiagramFont(fontSize, dvx::kDefaultFontFace);
        for (auto& [name, factory] : dialogs()) {
            std::unique_ptr<QDialog> dialog = factory();
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            // Brings the dialog to the size its layout asks for and handles the pending resize
            // events; measured earlier, the widgets could still have their old geometry.
            dialog->adjustSize();
            QApplication::processEvents();
            const QStringList clipped = dvx::test::clippedTexts(dialog.get());
            QVERIFY2(clipped.isEmpty(), qPrintable(name + ": " + clipped.join(", ")));
            // Makes sure the dialog really took the font. Without this the 18 point row could pass
            // on small text that fits easily.
            QVERIFY2(dialog->font().pointSize() == std::abs(fontSize), qPrintable(name));
            const QStringList clashes = dvx::test::clashingMnemonics(dialog.get());
            QVERIFY2(clashes.isEmpty(), qPrintable(name + ": " + clashes.join(", ")));
            // Gives names such as page_setup_18pt. It comes last, so a dialog that fails a check
            // above is not rendered in that run.
            dvx::test::renderDialog(dialog.get(), name + QStringLiteral("_%1pt").arg(std::abs(fontSize)));
        }
    }
};

// Returns the result of qExec(), the number of failed tests, so 0 means success.
int runDialogRenderingTests(int argc, char** argv) {
    DialogRenderingTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "dialog_rendering_test.moc"
