// The setup dialogs of the Simulate and File menus: enabling rules, OK
// storing, Cancel keeping the settings.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "model/shell_state.h"
#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "files/page_settings.h"
#include "dialog_test_support.h"
#include "files/diagram_file_commands.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/dialogs/code_gen_setup_dialog.h"
#include "ui/dialogs/file_choice.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/dialogs/simulation_setup_dialog.h"

using dvx::ui::FieldDialog;
using namespace dvx::test;
using namespace dvx::ui;

namespace {

// The dialog must be a FieldDialog, as the first cast is used at once. The result is null when the
// control with this id is not a line edit.
QLineEdit* lineEdit(QWidget* dialog, int id) {
    return qobject_cast<QLineEdit*>(qobject_cast<FieldDialog*>(dialog)->control(id));
}

void click(QWidget* dialog, int id) {
    clickButton(qobject_cast<FieldDialog*>(dialog)->control(id));
}

}  // namespace

// Qt Test runs the private slots in order of declaration, and simulationSetupEnabling once for
// each row its _data slot adds. Tests of modal dialogs hand a handler to onNextModal before the
// opening call, because that call returns only once the dialog has closed.
class SetupDialogTests : public QObject {
    Q_OBJECT
private slots:
    // Called before each test function and before each data row, so no row starts from the model
    // the row before it left.
    void init() { freshModel(); }
    void cleanup() { DVX_VERIFY_NO_DIALOG_LEFT_OPEN(); }

    // Clicks on the method, restart and solver controls, and which controls
    // are enabled afterwards.
    void simulationSetupEnabling_data() {
        // Rows are streamed in the order of these columns, and QFETCH finds a column by name and
        // type. The empty click list is therefore spelled QList<int>{}.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("retain");
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<bool>("solver");
        QTest::addColumn<bool>("perturbation");
        QTest::newRow("defaults") << QList<int>{} << false << false << false << false;
        QTest::newRow("auto restart") << QList<int>{kSimAutoRestart} << true << false << false << false;
        QTest::newRow("adaptive RK5") << QList<int>{dvx::kMethodAdaptiveRK5} << false << true << false << false;
        QTest::newRow("Bulirsh-Stoer") << QList<int>{dvx::kMethodBulirschStoer} << false << true << false << false;
        // The first click enables the step and error fields and the second must disable them
        // again, so the enabling follows the current method and not the click history.
        QTest::newRow("back to Euler") << QList<int>{dvx::kMethodAdaptiveRK5, dvx::kMethodEuler}
                                       << false << false << false << false;
        // Fixed point enables the common solver fields but not the perturbation. The Newton and
        // User rows enable both.
        QTest::newRow("FP") << QList<int>{kSimSolverFixedPoint} << false << false << true << false;
        QTest::newRow("Newton") << QList<int>{kSimSolverNewton} << false << false << true << true;
        // The second choice replaces the first: one box stays ticked and the perturbation field
        // becomes enabled with User.
        QTest::newRow("FP then User") << QList<int>{kSimSolverFixedPoint, kSimSolverUser}
                                      << false << false << true << true;
        // Two clicks on the same box tick and untick it, which leaves no solver chosen and the
        // solver fields disabled.
        QTest::newRow("User unticked") << QList<int>{kSimSolverUser, kSimSolverUser}
                                       << false << false << false << false;
    }
    void simulationSetupEnabling() {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, retain);
        QFETCH(bool, adaptive);
        QFETCH(bool, solver);
        QFETCH(bool, perturbation);
        // The dialog works on a local settings object and is shown without a modal loop, so the
        // test can click and check it directly.
        dvx::SimSettings settings;
        SimulationSetupDialog dialog(settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (int id : clicks) click(&dialog, id);
        QCOMPARE(dialog.control(kSimRetainState)->isEnabled(), retain);
        for (int id : {kSimMinStep, kSimMaxError, kSimMaxIterations})
            QCOMPARE(dialog.control(id)->isEnabled(), adaptive);
        for (int id : {kSimSuppressWarnings, kSimSolverIterations, kSimSolverTolerance, kSimRelaxation})
            QCOMPARE(dialog.control(id)->isEnabled(), solver);
        QCOMPARE(dialog.control(kSimPerturbation)->isEnabled(), perturbation);
        // The bools add up to the number of ticked boxes. The solvers exclude each other but,
        // unlike radio buttons, can all be off, so the sum must be 1 or 0.
        const int ticked = dialog.isChecked(kSimSolverFixedPoint) + dialog.isChecked(kSimSolverNewton) +
                           dialog.isChecked(kSimSolverUser);
        QCOMPARE(ticked, solver ? 1 : 0);
    }

    void simulationSetupStoresOnOkOnly() {
        bool refusedWithFocus = false;
        // The handler runs while the dialog is up and only records what it sees. The checks follow
        // after closing, since a failing QVERIFY in the lambda would leave just the lambda and not
        // the test.
        onNextModal([&](QWidget* dialog) {
            typeInto(lineEdit(dialog, kSimEnd), QStringLiteral("2*pi"));
            pressOk(dialog);   // refused: not a number
            // Read right after the refused OK, while the dialog is still open: it must stay
            // visible and put the focus back into the field at fault.
            refusedWithFocus = dialog->isVisible() && QApplication::focusWidget() == lineEdit(dialog, kSimEnd);
            // The name PI alone is accepted where the product 2*pi was not, and is stored as its
            // value, 3.14159...
            typeInto(lineEdit(dialog, kSimEnd), QStringLiteral("PI"));
            typeInto(lineEdit(dialog, kSimStep), QStringLiteral("0.01"));
            click(dialog, dvx::kMethodRK4);
            // Newton is chosen before the next two fields are filled, because perturbation and
            // relaxation are disabled while no solver is ticked.
            click(dialog, kSimSolverNewton);
            typeInto(lineEdit(dialog, kSimPerturbation), QStringLiteral("1e-6"));
            typeInto(lineEdit(dialog, kSimRelaxation), QStringLiteral("0.5"));
            typeInto(lineEdit(dialog, kSimRandomSeed), QStringLiteral("7"));
            click(dialog, kSimRealTime);
            pressOk(dialog);
        });
        QVERIFY(openSimulationSetup(nullptr));
        const dvx::SimSettings& s = dvx::simSettings();
        QVERIFY(refusedWithFocus);
        // This also shows that the second OK raised no message, or the refusal would no longer be
        // the last one.
        QCOMPARE(recordingHost().lastMessage(), std::string("Invalid number '2*pi'"));
        QCOMPARE(s.endTime, 3.141592653589793);
        QCOMPARE(s.stepSize, 0.01);
        QCOMPARE(s.method, int(dvx::kMethodRK4));
        QCOMPARE(s.implicitMethod, int(dvx::kImplicitNewtonRaphson));
        QCOMPARE(s.perturbation, 1e-6);
        QCOMPARE(s.relaxation, 0.5);
        QCOMPARE(s.randomSeed, 7.0);
        QVERIFY(s.runRealTime);
        QVERIFY(dvx::diagramModified());

        // A copy, not a reference like s above, so it keeps the values from before the cancelled
        // dialog.
        const dvx::SimSettings before = dvx::simSettings();
        // The accepted dialog set the flag. Without clearing it here, the last check could not
        // tell whether Cancel leaves it alone.
        dvx::setDiagramModified(false);
        onNextModal([](QWidget* dialog) {
            typeInto(lineEdit(dialog, kSimEnd), QStringLiteral("99"));
            click(dialog, dvx::kMethodEuler);
            pressCancel(dialog);
        });
        QVERIFY(!openSimulationSetup(nullptr));
        QCOMPARE(dvx::simSettings().endTime, before.endTime);
        QCOMPARE(dvx::simSettings().method, before.method);
        QVERIFY(!dvx::diagramModified());
    }

    // The keyboard alone: mnemonics move the focus or choose, typing fills,
    // Enter confirms; Escape leaves everything.
    void simulationSetupFromTheKeyboard() {
        onNextModal([](QWidget* dialog) {
            // The mnemonic is sent to the dialog and moves the focus, so the keys that follow go
            // to whichever widget has the focus then.
            QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);      // Range En&d:
            // Selects the old text so that the typed digits replace it instead of joining it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));
            QTest::keyClick(dialog, Qt::Key_5, Qt::AltModifier);      // Adaptive Runge Kutta &5th order
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);      // &Newton-Raphson
            QTest::qWait(300);   // a shortcut presses its button with a short animation
            // Must come after Newton is chosen: until then the perturbation field is disabled and
            // cannot take the focus.
            QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);      // &Perturbation:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1e-3"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(openSimulationSetup(nullptr));
        QCOMPARE(dvx::simSettings().endTime, 25.0);
        QCOMPARE(dvx::simSettings().method, int(dvx::kMethodAdaptiveRK5));
        QCOMPARE(dvx::simSettings().implicitMethod, int(dvx::kImplicitNewtonRaphson));
        QCOMPARE(dvx::simSettings().perturbation, 1e-3);

        onNextModal([](QWidget* dialog) {
            QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(!openSimulationSetup(nullptr));
        // The 25 confirmed in the first dialog must survive the 9 typed before Escape.
        QCOMPARE(dvx::simSettings().endTime, 25.0);
    }

    void optimizationSetupUsesItsFieldTable() {
        // Set before the dialog opens, so that the checked radio button shows the dialog was
        // filled from the settings.
        dvx::optimizationSettings().methodCode = dvx::kOptimizePolakRibiere;
        bool shownChoice = false;
        QString shownIterations;
        bool firstFocused = false;
        onNextModal([&](QWidget* dialog) {
            shownChoice = qobject_cast<QRadioButton*>(qobject_cast<FieldDialog*>(dialog)->control(kOptPolakRibiere))
                              ->isChecked();
            shownIterations = lineEdit(dialog, kOptIterations)->text();
            // The first field of the table has the focus.
            firstFocused = QApplication::focusWidget() == lineEdit(dialog, kOptIterations);
            typeInto(lineEdit(dialog, kOptIterations), QStringLiteral("120"));
            typeInto(lineEdit(dialog, kOptTolerance), QStringLiteral("e"));
            click(dialog, kOptFletcherReeves);
            click(dialog, kOptEnabled);
            pressOk(dialog);
        });
        QVERIFY(openOptimizationSetup(nullptr));
        QVERIFY(shownChoice);
        QVERIFY(firstFocused);
        // The test never sets the iteration limit, so 50 is the value the settings hold after
        // init.
        QCOMPARE(shownIterations, QStringLiteral("50"));
        const dvx::OptimizationSettings& o = dvx::optimizationSettings();
        QCOMPARE(int(o.iterationLimit), 120);
        // The constant e is stored with nine decimals. QCOMPARE on doubles allows a relative
        // difference of about 1e-12, so the full value 2.718281828459045 would fail here.
        QCOMPARE(o.tolerance, 2.718281828);
        QCOMPARE(int(o.methodCode), int(dvx::kOptimizeFletcherReeves));
        QVERIFY(o.enabled);
    }

    void pageSetupMargins() {
        bool refused = false;
        onNextModal([&](QWidget* dialog) {
            // The left and bottom margins are typed once, before the refusal. That they are stored
            // by the second OK shows that a refused OK keeps the other entries.
            typeInto(lineEdit(dialog, kPageLeft), QStringLiteral("0.75"));
            typeInto(lineEdit(dialog, kPageBottom), QStringLiteral("1.5"));
            typeInto(lineEdit(dialog, kPageTop), QStringLiteral("1 inch"));
            pressOk(dialog);
            refused = dialog->isVisible();   // "1 inch" is refused
            typeInto(lineEdit(dialog, kPageTop), QStringLiteral("2"));
            pressOk(dialog);
        });
        QVERIFY(openPageSetup(nullptr));
        QVERIFY(refused);
        QCOMPARE(dvx::pageSettings().leftMargin, 0.75);
        QCOMPARE(dvx::pageSettings().bottomMargin, 1.5);
        QCOMPARE(dvx::pageSettings().topMargin, 2.0);
        // The right margin is never typed, so OK must leave it at 1.0.
        QCOMPARE(dvx::pageSettings().rightMargin, 1.0);
    }

    void codeGenSetupCreatesTheFileAndAsksBeforeOverwriting() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("gen"));
        // Only the file name is taken from the first argument. The folder comes from the second,
        // so /somewhere need not exist.
        CodeGenSetupDialog dialog(QStringLiteral("/somewhere/tank.c"), dir.path());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(lineEdit(&dialog, kCodeGenName)->text(), QStringLiteral("tank.c"));
        auto* list = qobject_cast<QListWidget*>(dialog.control(kCodeGenDirectories));
        QVERIFY(!list->findItems(QStringLiteral("gen"), Qt::MatchExactly).isEmpty());
        dialog.changeDirectory(QDir(dir.path()).filePath(QStringLiteral("gen")));
        // Typed without an extension: the result path must end in gen/model.c, and OK creates that
        // file.
        typeInto(lineEdit(&dialog, kCodeGenName), QStringLiteral("model"));
        pressOk(&dialog);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("gen/model.c"));
        QCOMPARE(dialog.resultPath(), path);
        QVERIFY(QFile::exists(path));

        // A second dialog is aimed at the file just created, so its OK has to ask before
        // overwriting.
        CodeGenSetupDialog again(QStringLiteral("model.c"), QFileInfo(path).path());
        again.show();
        // The answer to the coming question is set before each OK. No leaves the dialog open for
        // another try, Yes closes it.
        recordingHost().answers = {DVX_IDNO};
        pressOk(&again);
        QVERIFY(again.isVisible());
        QCOMPARE(recordingHost().lastMessage(), "Overwrite existing file " + path.toStdString() + "?");
        recordingHost().answers = {DVX_IDYES};
        pressOk(&again);
        QVERIFY(!again.isVisible());
        // The button is looked up by its text. The first dialog is closed by now, but the object
        // still lives and its controls keep reacting.
        QPushButton* generate = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Code &Gen")) generate = b;
        QVERIFY(generate);
        typeInto(lineEdit(&dialog, kCodeGenName), QString());
        QVERIFY(!generate->isEnabled());

        QStringList opened;
        setEditorOpener([&](const QString& p) {
            opened << p;
            return true;
        });
        typeInto(lineEdit(&dialog, kCodeGenName), QStringLiteral("model"));
        clickButton(dialog.control(kCodeGenBrowse));
        setEditorOpener({});
        QCOMPARE(opened, QStringList{path});
    }

    // Code Gen follows the Save As name rule: long names pass unless 8.3
    // names are asked for.
    void codeGenSetupNameLimits() {
        QTemporaryDir dir;
        struct Rule {
            bool enforce;
            bool accepted;
            const char* name;
        };
        // Both names have ten characters before the dot, over the DOS limit of eight. They differ
        // so that the file created in the first pass cannot make the second pass's exists check
        // true.
        for (const Rule rule : {Rule{false, true, "tankmodel1.c"}, Rule{true, false, "tankmodel2.c"}}) {
            const QString name = QString::fromUtf8(rule.name);
            dvx::saveAsRules().enforceDosNames = rule.enforce;
            // Drops earlier messages, so that the last message checked below belongs to this pass.
            recordingHost().clear();
            CodeGenSetupDialog dialog(QStringLiteral("tank.c"), dir.path());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            typeInto(lineEdit(&dialog, kCodeGenName), name);
            pressOk(&dialog);
            QCOMPARE(!dialog.isVisible(), rule.accepted);
            QCOMPARE(QFile::exists(QDir(dir.path()).filePath(name)), rule.accepted);
            if (!rule.accepted) {
                QCOMPARE(QString::fromStdString(recordingHost().lastMessage()),
                         "'" + name + "' exceeds DOS <8 char>.<3 char> file name limits");
                QCOMPARE(QApplication::focusWidget(), dialog.control(kCodeGenName));
            }
        }
        // The rule is global and the second pass leaves it on, so it is turned off for later
        // tests.
        dvx::saveAsRules().enforceDosNames = false;
    }
};

// Returns what qExec returns, 0 when all tests passed, which main adds to its failure count.
int runSetupDialogTests(int argc, char** argv) {
    SetupDialogTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "setup_dialogs_test.moc"
