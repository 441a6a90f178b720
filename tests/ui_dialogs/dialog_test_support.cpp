/*
 * Puts the program's core into a known state for each dialog test, answers modal dialogs from
 * timers and measures how dialogs are laid out. A modal dialog blocks the test that opens it, so a
 * scenario is registered beforehand and runs from a timer inside the dialog's own event loop. A
 * second timer, the watchdog, closes dialogs that no scenario is waiting for. The two share a
 * count of waiting scenarios, the dialog being acted on and the list of dialogs closed by force,
 * which a test's cleanup takes and checks. All of this runs on the GUI thread, so the shared state
 * has no lock.
 */
#include "dialog_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>

#include "app/core_startup.h"
#include "app/dialog_rules/block_dialog_hooks.h"
#include "model/shell_state.h"
#include "blocks/data_file.h"
#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "files/diagram_font.h"
#include "files/page_settings.h"
#include "model/model_state.h"
#include "model/util/view.h"
#include "ui/dialogs/block_kind_hooks.h"

namespace dvx::test {

RecordingHost& recordingHost() {
    // One host for the whole run: the pointer handed to setHost() stays valid, and tests read the
    // same object the core writes to.
    static RecordingHost h;
    return h;
}

void freshModel() {
    // The host goes in before the core is installed and reset, so that a message from those steps
    // would be recorded and not shown.
    setHost(&recordingHost());
    recordingHost().clear();
    // The block kinds' records and routines come with the core: it is
    // installed once and put back to its start-up state for every test.
    static const bool installed = (installCore(), true);
    (void)installed;
    resetCoreForTests();
    // Reset first and install after, so that the hooks the dialogs bring are in place when the
    // test starts.
    resetBlockDialogHooksForTests();
    ui::installBlockKindDialogs();
    // Done last, so that none of the steps above can leave the diagram marked as changed.
    setDiagramModified(false);
}

namespace {

// Scenarios registered with onNextModal that have not yet reached their
// dialog, the dialog a scenario is acting on, and the dialogs that were
// closed because no scenario was there to end them.
int pendingScenarios = 0;
// Null while no scenario is running. Both timers compare the active modal dialog with it to leave
// a dialog alone that is already being handled.
QWidget* actedOn = nullptr;
QStringList leftOpen;

QString describe(QWidget* modal) {
    return modal->windowTitle().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                          : modal->windowTitle();
}

void closeLeftOpen(QWidget* modal, const QString& why) {
    // Noted before closing, while the widget is sure to exist. With reject() the exec() that is
    // waiting returns Rejected, so the gesture goes on as after Cancel.
    leftOpen << describe(modal) + QStringLiteral(" (") + why + QStringLiteral(")");
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    else modal->close();
}

}  // namespace

void startModalWatchdog() {
    static QTimer* watchdog = nullptr;
    if (watchdog) return;
    // Has the application as its parent, so the QApplication must exist before the first call;
    // further calls find the timer and do nothing.
    watchdog = new QTimer(qApp);
    watchdog->setInterval(10);
    QObject::connect(watchdog, &QTimer::timeout, [] {
        // Only dialogs that run their own event loop (exec()) wait for an
        // answer; a dialog a test shows itself is the test's to close.
        if (QThread::currentThread()->loopLevel() == 0) return;
        QWidget* modal = QApplication::activeModalWidget();
        // While a scenario is still waiting, an open dialog is left to it. Once the count is 0, a
        // visible modal dialog that is not the one being acted on has nobody to answer it.
        if (!modal || !modal->isVisible() || modal == actedOn || pendingScenarios > 0) return;
        closeLeftOpen(modal, QStringLiteral("opened with no scenario to answer it"));
    });
    watchdog->start();
}

// Empties the list as it hands it over, so a dialog left open is charged to one test and not to
// the next as well.
QStringList takeDialogsLeftOpen() {
    QStringList taken = leftOpen;
    leftOpen.clear();
    return taken;
}

// Must be called before the gesture that opens the dialog, since that call does not return until
// the dialog ends. The timer polls every 10 ms and fires inside the dialog's event loop.
void onNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    // On the heap because the count has to outlive this function and change from within the
    // lambda. Both ways out stop the timer before deleting it, so no later tick can use it.
    int* tries = new int(0);
    ++pendingScenarios;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog is answered once it is the active window (keys and focus
        // go there); a window system that never activates it gets a nudge.
        if (modal && modal->isVisible() && modal != actedOn && !modal->isActiveWindow()) {
            // Asks for activation on every fiftieth tick, about twice a second. After 500 ticks
            // the inactive dialog is answered all the same: the 501st falls through to the block
            // below.
            if (*tries % 50 == 49) modal->activateWindow();
            if (++*tries <= 500) return;
        }
        if (modal && modal->isVisible() && modal != actedOn) {
            // Stopped before act() runs, because act() may itself process events, and another tick
            // would start the scenario again.
            timer->stop();
            timer->deleteLater();
            delete tries;
            // Lowered before act(), so the watchdog can close a further dialog that the scenario
            // opens without having registered an answer for it.
            --pendingScenarios;
            // Remembered and put back after act(), so that a scenario answering a dialog opened by
            // another scenario leaves the outer one marked.
            QWidget* outer = actedOn;
            actedOn = modal;
            act(modal);
            actedOn = outer;
            // A scenario that stopped early fails its test and must not
            // leave the gesture waiting.
            if (modal->isVisible() && QApplication::activeModalWidget() == modal)
                closeLeftOpen(modal, QStringLiteral("left open by its scenario"));
            return;
        }
        // No dialog came within about 5 seconds. The scenario is dropped and the count lowered;
        // otherwise the watchdog would stay idle for the rest of the run.
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            delete tries;
            --pendingScenarios;
        }
    });
    timer->start();
}

void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->selectAll();
        // Typing replaces the selection, but an empty text sends no keys, so the old content has
        // to be deleted explicitly.
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    }
    QTest::keyClicks(field, text);
}

void pressOk(QWidget* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QPushButton* ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
    // For boxes without a standard OK button, whose accepting button has a text of its own. The
    // dialog needs one or the other, as the click has to have a target.
    if (!ok && box) {
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) ok = qobject_cast<QPushButton*>(b);
    }
    QTest::mouseClick(ok, Qt::LeftButton);
}

void clickButton(QWidget* button) {
    // Six pixels from the left at half the height hits the indicator. The default, the centre, can
    // miss a check box that is much wider than its text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void pressCancel(QWidget* dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
}

namespace {

// The size a button's text needs: the style's size for its label.
QSize neededButtonSize(const QAbstractButton* b) { return b->sizeHint(); }

}  // namespace

QStringList clippedTexts(QWidget* dialog) {
    QStringList clipped;
    for (QLabel* l : dialog->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        // The ampersand marking a shortcut is taken out, as it takes no room on screen. The text
        // is a copy, so the label itself stays as it is.
        const QSize need = l->fontMetrics().size(0, l->text().remove(QLatin1Char('&')));
        // The area inside frame and margins, which is what the text really has.
        const QRect inner = l->contentsRect();
        if (need.width() > inner.width() || need.height() > inner.height())
            clipped << l->text() + QStringLiteral(" (%1x%2 in %3x%4)")
                                       .arg(need.width()).arg(need.height())
                                       .arg(inner.width()).arg(inner.height());
    }
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        const QSize need = neededButtonSize(b);
        if (need.width() > b->width() || need.height() > b->height())
            clipped << b->text() + QStringLiteral(" (%1x%2 in %3x%4)")
                                       .arg(need.width()).arg(need.height())
                                       .arg(b->width()).arg(b->height());
    }
    // Group titles are checked for width only.
    for (QGroupBox* g : dialog->findChildren<QGroupBox*>()) {
        if (!g->isVisible()) continue;
        const int need = g->fontMetrics().horizontalAdvance(g->title().remove(QLatin1Char('&')));
        if (need > g->width()) clipped << g->title();
    }
    return clipped;
}

QStringList clashingMnemonics(QWidget* dialog) {
    QMultiHash<QChar, QString> owners;
    auto note = [&](const QString& text) {
        // Stops one short of the end, so that a character always follows. A doubled ampersand is a
        // literal one and is skipped whole: "Save && &Run" yields r. Only the first shortcut of a
        // text counts, and case is ignored.
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&')) continue;
            if (text[i + 1] == QLatin1Char('&')) { ++i; continue; }
            owners.insert(text[i + 1].toLower(), text);
            break;
        }
    };
    // A label's shortcut works only through its buddy, so labels without one cannot clash.
    for (QLabel* l : dialog->findChildren<QLabel*>()) if (l->buddy()) note(l->text());
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) note(b->text());
    for (QGroupBox* g : dialog->findChildren<QGroupBox*>()) note(g->title());
    QStringList clashes;
    for (QChar key : owners.uniqueKeys())
        if (owners.count(key) > 1) {
            QStringList texts = owners.values(key);
            // A hash returns its values in no useful order; sorted, the joined text is the same on
            // every run. The order of the clashes among themselves is not fixed.
            texts.sort();
            clashes << texts.join(QStringLiteral(" / "));
        }
    return clashes;
}

void renderDialog(QWidget* dialog, const QString& name) {
    // Creates missing parent folders too, and succeeds when the folder is already there.
    QDir().mkpath(QStringLiteral(DIALOG_RENDER_DIR));
    dialog->grab().save(QStringLiteral(DIALOG_RENDER_DIR "/") + name + QStringLiteral(".png"));
}

}  // namespace dvx::test
