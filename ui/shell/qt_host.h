// The host of the window: message boxes, the status line, repainting, the
// wait cursor, the clipboard and the one-message pump, on Qt.
//
// Pumping. The run loop calls pumpOneMessage once per step. A posted
// command is dispatched at once. Otherwise the Qt event loop is served, but
// at most once per millisecond of wall time: one pass through the event
// loop costs more than a whole step of a small diagram, so a cheap clock
// read decides whether this step serves it. Stop, the control panel,
// repainting and the menus therefore answer within a millisecond plus one
// step.
//
// Between runs the Qt event loop runs on its own; commands posted by the
// core (Go after -r, Exit) are dispatched when it is about to wait.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

#include "model/util/host.h"

class QWidget;

namespace dvx::ui {

// Where the host sends what belongs to the main window.
struct QtHostTargets {
    std::function<void(const QString&)> statusNote;
    std::function<void(int kind)> invalidateStatusField;
    std::function<void(dvx::Node*)> invalidateBlock;
    std::function<QWidget*()> dialogParent;
};

class QtHost final : public QObject, public Host {
    Q_OBJECT
public:
    QtHost();
    ~QtHost() override;

    QtHostTargets& targets() { return targets_; }

    int messageBox(const char* text, unsigned style) override;
    void statusNote(const char* text) override;
    void invalidateStatusField(int kind) override;
    void invalidateBlock(Node* block) override;
    void setWaitCursor(bool wait) override;
    bool pumpOneMessage() override;
    bool announcesMessages() const override { return true; }
    void beep() override;
    ScreenSize screenSize() const override;
    bool isBatch() const override { return false; }
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() override;

    // Counters for tests and the benchmark.
    long eventLoopPasses() const { return eventLoopPasses_; }
    long pumpCalls() const { return pumpCalls_; }
    // Wall time spent serving the event loop from pumpOneMessage.
    double eventLoopSeconds() const { return eventLoopSeconds_; }

    // Dispatches every posted command (the event loop is about to wait).
    void dispatchPostedCommands();

    // While notices are held, a box that only informs (an OK button,
    // nothing to choose) answers OK at once and comes up when the event
    // loop next runs: start-up shows the window and the diagrams of the
    // command line first. Use HeldNotices.
    void holdNotices();
    void releaseNotices();

private:
    struct HeldNotice {
        QString text;
        unsigned style;
    };
    std::vector<HeldNotice> heldNotices_;
    int holdDepth_ = 0;
    QtHostTargets targets_;
    std::chrono::steady_clock::time_point lastPass_{};
    long eventLoopPasses_ = 0;
    long pumpCalls_ = 0;
    double eventLoopSeconds_ = 0;
    int waitDepth_ = 0;
    bool drainScheduled_ = false;
};

// Holds informing boxes for its lifetime (QtHost::holdNotices).
class HeldNotices {
public:
    explicit HeldNotices(QtHost& host) : host_(host) { host_.holdNotices(); }
    ~HeldNotices() { host_.releaseNotices(); }
    HeldNotices(const HeldNotices&) = delete;
    HeldNotices& operator=(const HeldNotices&) = delete;

private:
    QtHost& host_;
};

// The minimum wall time between two passes through the event loop during
// a run.
constexpr std::chrono::microseconds kEventLoopInterval{1000};

}  // namespace dvx::ui
