/*
 * Answers the core's requests for boxes, cursors, the clipboard and status updates with Qt calls.
 * What concerns the main window goes through the functions in targets_, and a call whose function
 * is empty does nothing or falls back. Posted commands leave their queue in two ways: one per
 * pumpOneMessage call, or all together from a zero timer started when the event dispatcher is
 * about to wait. The counters holdDepth_ and waitDepth_ decide whether a box is put off and which
 * cursor it shows. The application's dispatcher must exist before a QtHost is built, or the second
 * way is not connected.
 */
#include "ui/shell/qt_host.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/message_loop.h"
#include "model/util/messages.h"
#include "ui/shell/centred_box.h"

namespace dvx::ui {

namespace {

// A button to show, with the id messageBox returns when it is clicked.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    int id;
};

// The order counts, because messageBox picks the default button by its index in this list:
// DVX_MB_YESNOCANCEL with DVX_MB_DEFBUTTON2 gives index 1, which is No.
std::vector<ButtonSpec> buttonsOf(unsigned style) {
    switch (style & DVX_MB_TYPEMASK) {
    case DVX_MB_OKCANCEL: return {{QMessageBox::Ok, DVX_IDOK}, {QMessageBox::Cancel, DVX_IDCANCEL}};
    case DVX_MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, DVX_IDABORT}, {QMessageBox::Retry, DVX_IDRETRY}, {QMessageBox::Ignore, DVX_IDIGNORE}};
    case DVX_MB_YESNOCANCEL:
        return {{QMessageBox::Yes, DVX_IDYES}, {QMessageBox::No, DVX_IDNO}, {QMessageBox::Cancel, DVX_IDCANCEL}};
    case DVX_MB_YESNO: return {{QMessageBox::Yes, DVX_IDYES}, {QMessageBox::No, DVX_IDNO}};
    case DVX_MB_RETRYCANCEL: return {{QMessageBox::Retry, DVX_IDRETRY}, {QMessageBox::Cancel, DVX_IDCANCEL}};
    // An unknown type gets a lone OK button; the default of escapeAnswer must agree with it.
    default: return {{QMessageBox::Ok, DVX_IDOK}};
    }
}

QMessageBox::Icon iconOf(unsigned style) {
    switch (style & DVX_MB_ICONMASK) {
    case DVX_MB_ICONHAND: return QMessageBox::Critical;
    case DVX_MB_ICONQUESTION: return QMessageBox::Question;
    case DVX_MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case DVX_MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The id a box closed without a button click answers: Cancel where there
// is one, else the button that lets the program go on.
int escapeAnswer(unsigned style) {
    switch (style & DVX_MB_TYPEMASK) {
    case DVX_MB_OKCANCEL:
    case DVX_MB_YESNOCANCEL:
    case DVX_MB_RETRYCANCEL: return DVX_IDCANCEL;
    case DVX_MB_YESNO: return DVX_IDNO;
    case DVX_MB_ABORTRETRYIGNORE: return DVX_IDIGNORE;
    default: return DVX_IDOK;
    }
}

}  // namespace

QtHost::QtHost() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // The signal comes before every wait, so the flag keeps a second timer from being
            // queued while one is pending.
            if (drainScheduled_ || !hasPostedCommand()) return;
            drainScheduled_ = true;
            // Not from inside the dispatcher's signal: a posted Go runs a
            // whole simulation, which serves the event loop itself.
            QTimer::singleShot(0, this, [this] {
                // Cleared before dispatching, because a command may serve the event loop for a
                // long time and commands posted meanwhile need a drain of their own.
                drainScheduled_ = false;
                dispatchPostedCommands();
            });
        });
    }
}

QtHost::~QtHost() = default;

void QtHost::dispatchPostedCommands() {
    // Runs until nothing more is dispatched, so commands posted by the ones just run are covered
    // as well.
    while (dispatchNextPostedCommand()) {
    }
}

void QtHost::holdNotices() { ++holdDepth_; }

void QtHost::releaseNotices() {
    // Only the release that ends the outermost hold goes on: with two holders the first takes the
    // depth from 2 to 1 and returns. A release without a hold leaves the depth at 0.
    if (holdDepth_ == 0 || --holdDepth_ > 0 || heldNotices_.empty()) return;
    QTimer::singleShot(0, this, [this] {
        // Taken into a local list first, since messageBox appends to heldNotices_ when a new hold
        // has begun by then; the loop would otherwise walk a vector that grows under it.
        const std::vector<HeldNotice> notices = std::move(heldNotices_);
        heldNotices_.clear();
        for (const HeldNotice& n : notices) messageBox(n.text.toUtf8().constData(), n.style);
    });
}

int QtHost::messageBox(const char* text, unsigned style) {
    if (holdDepth_ > 0 && (style & DVX_MB_TYPEMASK) == DVX_MB_OK) {
        // Stored as a QString, which copies the text, so the caller's buffer need not outlive the
        // call.
        heldNotices_.push_back({QString::fromUtf8(text), style});
        return DVX_IDOK;
    }
    QWidget* parent = targets_.dialogParent ? targets_.dialogParent() : nullptr;
    // This can be null too, when no window of the program is active; the box then has no parent.
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(iconOf(style), kProductName, QString::fromUtf8(text), QMessageBox::NoButton, parent);
    const CentredBox centred(&box, parent);
    const std::vector<ButtonSpec> buttons = buttonsOf(style);
    std::vector<std::pair<QAbstractButton*, int>> ids;
    for (const ButtonSpec& spec : buttons) ids.emplace_back(box.addButton(spec.button), spec.id);
    std::size_t defaultIndex = 0;
    if (style & DVX_MB_DEFBUTTON2) defaultIndex = 1;
    if (style & DVX_MB_DEFBUTTON3) defaultIndex = 2;
    // An index past the last button is dropped: DVX_MB_DEFBUTTON3 on a Yes/No box gives 2 against
    // a size of 2, and the choice of a default is left to Qt.
    if (defaultIndex < ids.size()) box.setDefaultButton(static_cast<QPushButton*>(ids[defaultIndex].first));
    // A box raised during a run shows the normal cursor.
    const bool restore = waitDepth_ > 0;
    // Qt stacks override cursors, so the arrow covers the wait cursor and popping it brings the
    // wait cursor back.
    if (restore) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (restore) QApplication::restoreOverrideCursor();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, id] : ids)
        if (button == clicked) return id;
    return escapeAnswer(style);
}

void QtHost::statusNote(const char* text) {
    if (targets_.statusNote) targets_.statusNote(QString::fromUtf8(text));
}

void QtHost::invalidateStatusField(int kind) {
    if (targets_.invalidateStatusField) targets_.invalidateStatusField(kind);
}

void QtHost::invalidateBlock(Node* block) {
    if (targets_.invalidateBlock) targets_.invalidateBlock(block);
}

void QtHost::setWaitCursor(bool wait) {
    if (wait) {
        if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        // The recovery point restores the cursor however deep the waits were.
        while (waitDepth_ > 0) {
            --waitDepth_;
            QApplication::restoreOverrideCursor();
        }
    }
}

bool QtHost::pumpOneMessage() {
    ++pumpCalls_;
    // A command uses up the whole call; window events wait for a later one.
    if (dispatchNextPostedCommand()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPass_ < kEventLoopInterval) return false;
    // Set before the events are served, so a nested call from a handler sees a fresh time. The
    // interval therefore counts from the start of a pass: a call 400 microseconds later returns
    // false, one 1200 microseconds later serves events again.
    lastPass_ = now;
    ++eventLoopPasses_;
    noteMessageHandling();   // any window event may read or write the diagram
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    eventLoopSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
    return true;
}

void QtHost::beep() { QApplication::beep(); }

ScreenSize QtHost::screenSize() const {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        return {size.width(), size.height()};
    }
    // Without a primary screen callers still get a nonzero size.
    return {1024, 768};
}

void QtHost::setClipboardText(const std::string& text) {
    // Text crosses in both directions as UTF-8, which is what QString assumes of a std::string.
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QtHost::clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

}  // namespace dvx::ui
