// Crash recovery in the window: the auto-save timer that keeps a recovery
// copy of a modified diagram, and the question at start-up about the copies
// a program that died left behind.
#pragma once

#include <QString>

#include "files/recovery_copies.h"

class QObject;
class QWidget;

namespace dvx::ui {

// Every "AutoSave" seconds (none when 0): a modified diagram's copy is
// written, an unmodified one's removed. The timer belongs to `owner`.
void startAutoSave(QObject* owner);

// The question about one copy: its diagram's name and the time it was
// written.
QString recoveryQuestion(const RecoveryCopy& copy);

enum class RecoveryAnswer { restore, discard, later };
// Asks about `copy` over `parent` (Restore is the default button, Escape
// answers Later).
RecoveryAnswer askAboutRecoveryCopy(const RecoveryCopy& copy, QWidget* parent);

// Offers every copy left by programs no longer running, oldest first:
// Restore reads it as the diagram (files/recovery_copies.h), Discard
// removes it, Later keeps it for the next start.
void offerRecoveryCopies(QWidget* parent);

}  // namespace dvx::ui
