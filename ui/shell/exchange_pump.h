// The value exchange in the window: starts the server with the window
// (after the Blocks menu and the settings), lets the bus connection's
// descriptor join the event loop so that incoming calls are answered one
// per pass (also while a run pumps its messages), opens the link dialog
// for exchange blocks and carries out "Paste &Link"; ends the exchange
// when the window goes.
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace dvx {
struct Node;
}

namespace dvx::ui {

class MainWindow;

class ExchangeSession : public QObject {
public:
    explicit ExchangeSession(MainWindow& window);
    ~ExchangeSession() override;
    ExchangeSession(const ExchangeSession&) = delete;
    ExchangeSession& operator=(const ExchangeSession&) = delete;

    // Handles one incoming message (true when there was one).
    bool pump();

    // "Paste &Link": a DDEreceive block ready for placement, linked to the
    // clipboard's link when it holds one. Null when none was made.
    static Node* pasteLinkCommand(MainWindow& window);

private:
    void schedule();

    MainWindow& window_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace dvx::ui
