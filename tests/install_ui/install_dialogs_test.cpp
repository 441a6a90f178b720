// The installer's dialogs as a person meets them: the setup dialog returns
// what was typed, the overwrite question and copy error dialog return the
// button pressed, dialogs sit at a third of the screen, texts naming a
// script key show its value, and the progress bar draws its two colours.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "install/qt_installer_ui.h"
#include "install/setup_script.h"

using namespace dvx::install;

namespace {

// Runs `act` on the next modal dialog once it is shown.
void whenDialogShows(std::function<void(QWidget*)> act) {
    // The zero timer fires only once an event loop runs, which is inside the blocking dialog call,
    // so this must be called before the dialog is opened. act is captured by value because it runs
    // after this function has returned.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            whenDialogShows(act);
            return;
        }
        act(w);
    });
}

// Matches the whole text, mnemonic ampersand included: "&Continue" finds the button, "Continue"
// does not. Returns null when no button matches.
QPushButton* buttonLabelled(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

class InstallDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void setupDialogReturnsTheTypedDirectory() {
        QtInstallerUi ui;
        auto script = SetupScript::fromText("[dialog]\ncaption=\"Example Setup\"\n");
        ui.scriptLoaded(script);
        QString title;
        QPoint centre;
        // The callback runs inside ui.setupDialog below, while these locals are alive, so
        // capturing by reference works. It copies out the title and centre for checks made after
        // the dialog has returned.
        whenDialogShows([&](QWidget* w) {
            title = w->windowTitle();
            if (qEnvironmentVariableIsSet("DRAVEX_SAVE_PICTURES")) w->grab().save("setup-dialog.png");
            centre = w->geometry().center();
            auto* edit = w->findChild<QLineEdit*>("copyTo");
            QVERIFY(edit);
            QCOMPARE(edit->maxLength(), 65);
            // Emptied first, so the result holds just the typed text whatever the field opened
            // with.
            edit->clear();
            QTest::keyClicks(edit, "/opt/elsewhere");
            // The call below passes true, so a false result shows that the box's state is read
            // back.
            w->findChild<QCheckBox*>("askBeforeOverwriting")->setChecked(false);
            buttonLabelled(w, "&Continue")->click();
        });
        auto choice = ui.setupDialog({"/opt/dravex", true});
        QVERIFY(choice.has_value());
        QCOMPARE(QString::fromStdString(choice->destination), QString("/opt/elsewhere"));
        QVERIFY(!choice->askBeforeOverwriting);
        QCOMPARE(title, QString("Example Setup"));
        QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // It is the dialog's centre, not its top edge, that lies a third of the way down: on an
        // area 900 pixels high starting at 0, at y = 300. The 2 pixels absorb integer rounding.
        QVERIFY(qAbs(centre.x() - screen.center().x()) <= 2);
        QVERIFY(qAbs(centre.y() - (screen.top() + screen.height() / 3)) <= 2);
    }

    void setupDialogCancelGivesNothing() {
        QtInstallerUi ui;
        whenDialogShows([](QWidget* w) { buttonLabelled(w, "Ca&ncel")->click(); });
        QVERIFY(!ui.setupDialog({"/opt/dravex", true}).has_value());
    }

    void questionsReturnTheButtonPressed() {
        QtInstallerUi ui;
        const struct { const char* button; OverwriteChoice want; } overwrite[] = {
            {"&Yes", OverwriteChoice::Yes}, {"Yes to &all", OverwriteChoice::YesToAll}, {"&No", OverwriteChoice::No}};
        for (const auto& c : overwrite) {
            // One callback serves one dialog, so each row arms its own before asking. c outlives
            // the callback, which runs within the question call.
            whenDialogShows([&](QWidget* w) { buttonLabelled(w, c.button)->click(); });
            QCOMPARE(ui.overwriteQuestion("a (1 bytes 1-1-99 0:00)\nwith\nb (2 bytes 1-1-99 0:00)"), c.want);
        }
        const struct { const char* button; CopyErrorChoice want; } errors[] = {
            {"&Retry", CopyErrorChoice::Retry}, {"&Ignore", CopyErrorChoice::Ignore}, {"&Exit", CopyErrorChoice::Exit}};
        for (const auto& c : errors) {
            whenDialogShows([&](QWidget* w) {
                QCOMPARE(w->windowTitle(), QString("File Copy Error"));
                buttonLabelled(w, c.button)->click();
            });
            QCOMPARE(ui.copyError("File not found; unable to copy file\n/x"), c.want);
        }
    }

    void progressBarDrawsFilledAndEmptyParts() {
        ProgressBarWidget bar;
        bar.resize(202, 24);
        bar.state().setRange(4);
        bar.state().setPosition(1);
        QImage img = bar.grab().toImage();
        // Inner width 200: 1 * 200 / 4 + 1 = 51 pixels filled from x = 1.
        QCOMPARE(QColor(img.pixel(10, 3)), QColor(Qt::blue));
        QCOMPARE(QColor(img.pixel(150, 3)), QColor(Qt::white));
        // x = 0 is the one-pixel frame: 202 less one pixel on each side leaves the inner 200.
        QCOMPARE(QColor(img.pixel(0, 12)), QColor(Qt::black));
        bar.setTwoColourDisplay(true);
        // The same filled pixel, grabbed again after the switch: black replaces blue.
        QCOMPARE(QColor(bar.grab().toImage().pixel(10, 3)), QColor(Qt::black));
        QtInstallerUi ui;
        ui.openProgress();
        ui.setProgressText(ProgressText::Action, "Install is copying files...");
        ui.setProgressText(ProgressText::File, "Copying dravex");
        ui.setProgressText(ProgressText::Description, "The Dravex simulator");
        ui.setProgressRange(7);
        ui.setProgressPosition(3);
        QVERIFY(ui.progressWindow()->isVisible());
        if (qEnvironmentVariableIsSet("DRAVEX_SAVE_PICTURES")) ui.progressWindow()->grab().save("progress-window.png");
        ui.closeProgress();
        // After closeProgress the pointer is null, so the window must be fetched and used before
        // it.
        QVERIFY(!ui.progressWindow());
    }
};

// Supplies main() with the QApplication that widgets need and runs the private slots as tests. The
// moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(InstallDialogsTest)
#include "install_dialogs_test.moc"
