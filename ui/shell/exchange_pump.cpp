#include "ui/shell/exchange_pump.h"

#include <QSocketNotifier>
#include <QTimer>

#include "app/command_table.h"
#include "app/dialog_rules/block_dialog_hooks.h"
#include "dde/dde_link.h"
#include "dde/exchange.h"
#include "model/catalogue/catalogue.h"
#include "model/util/command_numbers.h"
#include "ui/canvas/level_view.h"
#include "ui/dialogs/dde_link_dialog.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/main_window.h"

namespace dvx::ui {

namespace {

// Messages already read from the bus wait in its queue, where the
// descriptor does not show them: a slow timer catches what a burst left.
constexpr int kQueueCheckMs = 100;

}  // namespace

ExchangeSession::ExchangeSession(MainWindow& window) : QObject(&window), window_(window) {
    blockDialogHooks().ddeLink = [this](Node* block) { return openDdeLinkDialog(block, &window_); };
    registerCommand(kCmdPasteLink, [this] { pasteLinkCommand(window_); });
    if (!ddeStartup()) return;  // "Can't access DDE subsystem" was shown
    const int fd = dde::pollDescriptor();
    if (fd >= 0) {
        notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { pump(); });
    }
    timer_ = new QTimer(this);
    timer_->setInterval(kQueueCheckMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (dde::messagesQueued()) pump();
    });
    timer_->start();
}

ExchangeSession::~ExchangeSession() {
    unregisterCommand(kCmdPasteLink);
    blockDialogHooks().ddeLink = nullptr;
    delete notifier_;
    notifier_ = nullptr;
    ddeShutdown();
}

bool ExchangeSession::pump() {
    // A message box shown while the message is handled runs an event loop
    // of its own: the descriptor stays quiet until the message is done.
    if (notifier_) notifier_->setEnabled(false);
    const bool handled = dde::pumpOne();
    if (notifier_) notifier_->setEnabled(true);
    if (handled) schedule();
    return handled;
}

void ExchangeSession::schedule() {
    // One message per pass: the next waits for the next pass of the loop.
    if (dde::messagesQueued()) QTimer::singleShot(0, this, [this] { pump(); });
}

Node* ExchangeSession::pasteLinkCommand(MainWindow& window) {
    Node* block = window.diagramArea()->levelView()->beginPlacing(findBlockType("DDEreceive"));
    if (block) applyClipboardLink(block);
    return block;
}

}  // namespace dvx::ui
