// The tank example's parameters and simulation settings entered again by
// typing into the dialogs: the saved diagram equals the example's.
#include <QLineEdit>
#include <QTest>

#include "app/dialog_rules/dialog_numbers.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "engine/sim_settings.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/model_state.h"
#include "dialog_test_support.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/simulation_setup_dialog.h"

using namespace dvx::test;
using namespace dvx::ui;

namespace {

// The value passes through this text on its way back into the model, so the comparison at the end
// holds only if the format loses nothing of the example's numbers.
QString numberText(double v) { return QString::fromStdString(dvx::formatDialogNumber(v)); }

// The dialog must be a FieldDialog, as the cast is used unchecked; the result is null when the
// control is not a line edit.
QLineEdit* lineEdit(QWidget* dialog, int id) {
    return qobject_cast<QLineEdit*>(qobject_cast<FieldDialog*>(dialog)->control(id));
}

}  // namespace

class ExampleRoundTripTests : public QObject {
    Q_OBJECT
private slots:
    void init() { freshModel(); }
    void cleanup() { DVX_VERIFY_NO_DIALOG_LEFT_OPEN(); }

    void tankParametersTypedIntoTheDialogsGiveTheSameFile() {
        QVERIFY(dvx::loadDiagram(DRAVEX_SOURCE_DIR "/examples/tank.dvx", false));
        // Text and settings are taken before anything is changed. wanted is a copy, so the reset
        // further down does not touch it.
        const std::string expected = dvx::diagramFileText();
        const dvx::SimSettings wanted = dvx::simSettings();

        // Every parameter back to its default, then typed in again.
        const List& blocks = dvx::modelState().globalNodes;
        for (int i = 0; i < blocks.curSize; ++i) {
            auto* block = static_cast<dvx::Node*>(blocks.items[i]);
            const int n = dvx::blockParamCount(block);
            if (n == 0 || block->kind == dvx::kKindIntegrator) continue;   // an integrator's ID is the ordering's
            // The second run of n entries in params holds the values to type: with n = 3 these are
            // entries 3, 4 and 5. They are copied out because the next line refills params.
            const std::vector<double> values(block->params + n, block->params + 2 * n);
            dvx::fillParamDefaults(*block->blockType, block->params);
            // Capturing by reference works because openBlockDialog() below returns only when the
            // dialog has ended, within the same pass of the loop.
            onNextModal([&](QWidget* dialog) {
                // The parameter fields have consecutive ids from 286, so the third parameter is
                // typed into control 288.
                for (int k = 0; k < n; ++k) typeInto(lineEdit(dialog, 286 + k), numberText(values[k]));
                pressOk(dialog);
            });
            QVERIFY(openBlockDialog(block, false, nullptr));
        }
        dvx::resetSimSettingsForTests();
        onNextModal([&](QWidget* dialog) {
            typeInto(lineEdit(dialog, kSimStart), numberText(wanted.startTime));
            typeInto(lineEdit(dialog, kSimStep), numberText(wanted.stepSize));
            typeInto(lineEdit(dialog, kSimEnd), numberText(wanted.endTime));
            clickButton(qobject_cast<FieldDialog*>(dialog)->control(wanted.method));
            // The adaptive method is selected just while the minimum step, error and iteration
            // fields are typed. The wanted method is clicked again afterwards; without that the
            // saved file would name the adaptive one.
            clickButton(qobject_cast<FieldDialog*>(dialog)->control(dvx::kMethodAdaptiveRK5));
            typeInto(lineEdit(dialog, kSimMinStep), numberText(wanted.minStep));
            typeInto(lineEdit(dialog, kSimMaxError), numberText(wanted.maxTruncationError));
            typeInto(lineEdit(dialog, kSimMaxIterations), QString::number(wanted.maxIterations));
            clickButton(qobject_cast<FieldDialog*>(dialog)->control(wanted.method));
            typeInto(lineEdit(dialog, kSimRandomSeed), numberText(wanted.randomSeed));
            pressOk(dialog);
        });
        QVERIFY(openSimulationSetup(nullptr));
        // Compares the complete file text, so a setting or parameter that was not restored by the
        // typing shows up, as does a change to anything else that is saved.
        QCOMPARE(QString::fromStdString(dvx::diagramFileText()), QString::fromStdString(expected));
    }
};

int runExampleRoundTripTests(int argc, char** argv) {
    ExampleRoundTripTests t;
    return QTest::qExec(&t, argc, argv);
}

#include "example_round_trip_test.moc"
