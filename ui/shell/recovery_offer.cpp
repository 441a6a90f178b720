/*
 * Keeps a copy of unsaved work in step with the diagram while the program runs, and settles what
 * becomes of leftover copies. startAutoSave sets up a repeating timer that writes or removes the
 * copy. offerRecoveryCopies goes through the orphaned copies, asks about one at a time in a modal
 * box and carries out the answer before the next question.
 */
#include "ui/shell/recovery_offer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/diagram_commands.h"
#include "model/shell_state.h"
#include "model/util/messages.h"

namespace dvx::ui {

void startAutoSave(QObject* owner) {
    const int seconds = autoSaveSeconds();
    // A negative setting turns the timer off just as 0 does.
    if (seconds <= 0) return;
    auto* timer = new QTimer(owner);
    // QTimer counts in milliseconds, so 60 seconds become 60000. The first tick comes one whole
    // interval after the start.
    timer->setInterval(seconds * 1000);
    QObject::connect(timer, &QTimer::timeout, owner, [] {
        if (diagramModified()) {
            writeRecoveryCopy();
        } else {
            // Without unsaved changes there is nothing to recover, and a copy left in place would
            // be out of date.
            removeRecoveryCopy();
        }
    });
    timer->start();
}

QString recoveryQuestion(const RecoveryCopy& copy) {
    const QString name = QFileInfo(QString::fromStdString(copy.diagramName)).fileName();
    const QString when = QDateTime::fromSecsSinceEpoch(copy.writtenAt).toString("yyyy-MM-dd hh:mm:ss");
    // Both values go into one arg call, which replaces them in a single pass; a file name that
    // itself contains "%2" is therefore left as it is.
    return QString("Dravex did not close normally. A recovery copy of %1 from %2 holds changes that were "
                   "not saved.\n\nRestore it now, discard it, or decide later?")
        .arg(name, when);
}

RecoveryAnswer askAboutRecoveryCopy(const RecoveryCopy& copy, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProductName), recoveryQuestion(copy),
                    QMessageBox::NoButton, parent);
    // The question shows only the file name; the full stored name tells apart diagrams of the same
    // name in different folders.
    box.setInformativeText(QString::fromStdString(copy.diagramName));
    QPushButton* restore = box.addButton("&Restore", QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton("&Discard", QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton("&Later", QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore) return RecoveryAnswer::restore;
    if (box.clickedButton() == discard) return RecoveryAnswer::discard;
    // Closing the box in some other way ends here as well, so a copy is removed only on an
    // explicit Discard.
    return RecoveryAnswer::later;
}

void offerRecoveryCopies(QWidget* parent) {
    for (const RecoveryCopy& copy : orphanedRecoveryCopies()) {
        switch (askAboutRecoveryCopy(copy, parent)) {
        case RecoveryAnswer::restore:
            restoreRecoveryCopy(copy.copyPath, copy.diagramName, copy.fileModifiedAt);
            break;
        case RecoveryAnswer::discard: discardRecoveryCopy(copy); break;
        case RecoveryAnswer::later: break;
        }
    }
}

}  // namespace dvx::ui
