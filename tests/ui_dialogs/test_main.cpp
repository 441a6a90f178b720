// Runs every dialog test class in one program on the offscreen platform.
#include <QApplication>
#include <QTest>

#include "dialog_test_support.h"
#include "ui/dialogs/block_dialogs.h"

int runFieldHelperTests(int argc, char** argv);
int runBlockDialogTests(int argc, char** argv);
int runSetupDialogTests(int argc, char** argv);
int runDialogRenderingTests(int argc, char** argv);
int runExampleRoundTripTests(int argc, char** argv);
int runTankByHandTests(int argc, char** argv);

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so it is set before that. A platform
    // already chosen in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    dvx::ui::installDialogs();
    dvx::test::startModalWatchdog();
    int failures = 0;
    failures += runFieldHelperTests(argc, argv);
    failures += runBlockDialogTests(argc, argv);
    failures += runSetupDialogTests(argc, argv);
    failures += runDialogRenderingTests(argc, argv);
    failures += runExampleRoundTripTests(argc, argv);
    failures += runTankByHandTests(argc, argv);
    dvx::setHost(nullptr);
    // The sum is reduced to 0 or 1 because many systems keep only the low eight bits of an exit
    // code, where 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}
