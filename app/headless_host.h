// The host of batch runs and of runs without a display.
//
// Nobody is there to answer: every message box text goes to stderr as
// "Dravex: <text>", a question takes its safe default (batchAnswer,
// model/util/host.h) and says so
// ("Dravex: Save changes to x? [answered: No]"), status notes go to stderr,
// and pumping a message dispatches one posted command. It never waits.
//
// While a run is active, a message raised by a block names that block
// ("... [block gain2]"), since no highlight on a canvas shows it. The same
// message repeated back to back (a block error on every step) is printed
// once, then counted: "Dravex: (last message repeated 1999 more times)".
//
// When stderr is a terminal, a run shows its progress on one line that is
// erased before any message and at the end (app/batch_progress.h).
#pragma once

#include <string>

#include "app/batch_progress.h"
#include "model/util/host.h"

namespace dvx {

class HeadlessHost final : public Host {
public:
    ~HeadlessHost() override;
    int messageBox(const char* text, unsigned style) override;
    void statusNote(const char* text) override;
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override;
    bool announcesMessages() const override { return true; }
    void beep() override {}
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string clipboardText() override { return clipboard_; }

    // Prints the count of a pending run of repeated messages.
    void flushRepeats();

private:
    void print(const std::string& line);

    BatchProgress progress_;
    std::string clipboard_;
    std::string lastLine_;
    long repeats_ = 0;
};

}  // namespace dvx
