// "Neural Net Setup" opened on a real neural net block: the fields show its
// record, OK stores them and rebuilds the network only when the setup
// changed, "Reset" rebuilds at once, "Read" fills the network from the
// named weight file; every method's rendering is written for a look.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>
#include <fstream>
#include <vector>

#include "app/core_startup.h"
#include "app/dialog_rules/block_dialog_hooks.h"
#include "blocks/neural_net.h"
#include "dialog_test_support.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"
#include "model/util/host.h"
#include "neurokit/neurokit.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/dialogs/neural_net_dialog.h"

using namespace dvx::ui;
using dvx::Node;
using dvx::test::onNextModal;
using dvx::test::pressOk;
using dvx::test::typeInto;

namespace {

Node* makeNet() { return dvx::createBlockOfType(dvx::findBlockType("neuralNet"), 10, 10); }
dvx::NeuralNetRecord& rec(Node* b) { return *dvx::neuralNetRecord(b); }

// Reads the weights of one link from the network library itself, not from the block's record, so
// tests can tell whether the network was really rebuilt or filled. A failed read gives an empty
// vector.
std::vector<float> weights(Node* b, int link) {
    std::vector<float> w(static_cast<std::size_t>(dvx::neuralLinkWeights(rec(b), link)));
    // GETLINK takes its arguments by address, hence the local copies. It is given no buffer size,
    // so the vector must already have the length worked out from the record.
    std::int16_t net = rec(b).netNumber, l = static_cast<std::int16_t>(link);
    if (GETLINK(&net, &l, w.data()) != 0) w.clear();
    return w;
}

FieldDialog* fields(QWidget* w) { return qobject_cast<FieldDialog*>(w); }

}  // namespace

class NeuralDialogTests : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dvx::test::freshModel();
        dvx::resetCoreForTests();
        dvx::setHost(&dvx::test::recordingHost());
    }

    void fieldsShowTheRecordAndOkStoresWithoutARebuild() {
        Node* b = makeNet();
        dvx::setBlockName(b, "w.net");
        rec(b).learnRate = 0.25;
        const std::vector<float> before = weights(b, 0);
        QString inputs, rate, file;
        // The handler is set up before the dialog opens because openBlockDialog returns only after
        // the dialog has closed. It just collects values; the checks come afterwards, since a
        // failing QCOMPARE in here would leave only the lambda, with the dialog still open.
        onNextModal([&](QWidget* d) {
            inputs = qobject_cast<QLineEdit*>(fields(d)->control(kNetInputs))->text();
            rate = qobject_cast<QLineEdit*>(fields(d)->control(kNetLearnRate))->text();
            file = qobject_cast<QLineEdit*>(fields(d)->control(kNetWeightFile))->text();
            // 0.25 and 0.75 are exact in binary, so the trip through the field's text loses
            // nothing.
            typeInto(fields(d)->control(kNetLearnRate), QStringLiteral("0.75"));
            dvx::test::clickButton(fields(d)->control(kNetLearn));
            pressOk(d);
        });
        QVERIFY(openBlockDialog(b, false, nullptr));
        QCOMPARE(inputs, QStringLiteral("1"));
        QCOMPARE(rate, QStringLiteral("0.25"));
        QCOMPARE(file, QStringLiteral("w.net"));
        QCOMPARE(rec(b).learnRate, 0.75);
        QCOMPARE(rec(b).learn, std::uint8_t(1));
        QVERIFY(weights(b, 0) == before);   // rates alone keep the network
    }

    void okWithAnotherSetupRebuildsTheNetworkAndItsConnectors() {
        Node* b = makeNet();
        onNextModal([&](QWidget* d) {
            // The method buttons have consecutive ids, so a method's number is added to the id of
            // the first.
            clickButtonOf(d, kNetFirstMethod + int{dvx::kNeuralGeneralRegression});
            typeInto(fields(d)->control(kNetInputs), QStringLiteral("3"));
            typeInto(fields(d)->control(kNetOutputs), QStringLiteral("2"));
            typeInto(fields(d)->control(kNetNeurons), QStringLiteral("7"));
            pressOk(d);
        });
        QVERIFY(openBlockDialog(b, false, nullptr));
        QCOMPARE(int(rec(b).learningMethod), int(dvx::kNeuralGeneralRegression));
        QCOMPARE(b->inputs.curSize, 5);    // 2 training inputs and 3 pattern inputs
        QCOMPARE(b->outputs.curSize, 2);
        QCOMPARE(weights(b, 0).size(), std::size_t(21));   // 7 patterns of 3
        QVERIFY(dvx::neuralNetMatchesRecord(rec(b)));
    }

    void resetAndReadActAtOnce() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("read.net")).toStdString();
        // The temporary stream is closed at the end of this statement, so the weights are on disk
        // before Read opens the file.
        std::ofstream(path) << "0.5 -0.25 \n";
        Node* b = makeNet();
        std::vector<float> afterRead;
        std::int16_t netAfterReset = -1;
        onNextModal([&](QWidget* d) {
            // Read uses the name as it stands in the field; OK has not stored it yet.
            typeInto(fields(d)->control(kNetWeightFile), QString::fromStdString(path));
            QTest::mouseClick(qobject_cast<QPushButton*>(fields(d)->control(kNetRead)), Qt::LeftButton);
            // Taken before Reset is pressed, because rebuilding the network would replace the
            // weights just read.
            afterRead = weights(b, 0);
            typeInto(fields(d)->control(kNetInputs), QStringLiteral("2"));
            QTest::mouseClick(qobject_cast<QPushButton*>(fields(d)->control(kNetReset)), Qt::LeftButton);
            // Holds the number of input connectors, counted while the dialog is still open: 3 for
            // the 2 inputs typed.
            netAfterReset = static_cast<std::int16_t>(b->inputs.curSize);
            // Cancel does not undo a Reset: the block still has 3 input connectors after the
            // dialog has closed.
            pressCancelOf(d);
        });
        openBlockDialog(b, false, nullptr);
        QVERIFY(afterRead == (std::vector<float>{0.5f, -0.25f}));
        QCOMPARE(int(netAfterReset), 3);   // Reset rebuilt with 2 inputs at once
        QCOMPARE(b->inputs.curSize, 3);
    }

    void everyMethodRenders() {
        for (int m = 0; m < dvx::kNeuralMethodCount; ++m) {
            Node* b = makeNet();
            rec(b).learningMethod = static_cast<std::int16_t>(m);
            rec(b).categoryCount = 2;
            rec(b).neuronsPerLayer = 4;
            // The record was changed directly, so the network is built again to fit it before the
            // dialog loads it.
            dvx::initNeuralNet(b);
            dvx::NeuralNetForm form;
            dvx::blockDialogHooks().neuralNet.load(b, form);
            // Built directly from a loaded form and shown without a modal loop, so no onNextModal
            // handler is needed here.
            NeuralNetDialog dialog(b, form);
            dialog.show();
            // Text is measured only once the window is exposed and its layout has been applied.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY2(dvx::test::clippedTexts(&dialog).isEmpty(),
                     qPrintable(dvx::test::clippedTexts(&dialog).join(QStringLiteral("; "))));
            dvx::test::renderDialog(&dialog, QStringLiteral("neural_net_method_%1").arg(m));
        }
    }

private:
    static void clickButtonOf(QWidget* d, int id) { dvx::test::clickButton(fields(d)->control(id)); }
    static void pressCancelOf(QWidget* d) { dvx::test::pressCancel(d); }
};

// Written out instead of QTEST_MAIN because the platform must be chosen before QApplication is
// created, and the core and the dialogs must be installed before the first test.
int main(int argc, char** argv) {
    // A platform already set in the environment is kept; only an empty or unset one becomes
    // offscreen, so the tests also run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    dvx::setHost(&dvx::test::recordingHost());
    dvx::installCore();
    installDialogs();
    NeuralDialogTests tests;
    // qExec returns the number of failed tests, which makes the exit code nonzero on failure.
    return QTest::qExec(&tests, argc, argv);
}

#include "neural_dialog_test.moc"
