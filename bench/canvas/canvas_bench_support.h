// What the canvas benchmarks share: a host that answers every box and
// shows nothing, and a wall-clock timer in milliseconds.
#pragma once

#include <QElapsedTimer>
#include <functional>
#include <string>

#include "model/util/host.h"

namespace dvx::bench {

class QuietHost : public Host {
public:
    int messageBox(const char*, unsigned) override { return 1; }
    void statusNote(const char*) override {}
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override {}
    ScreenSize screenSize() const override { return {1920, 1080}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }
};

inline double timeMs(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace dvx::bench
