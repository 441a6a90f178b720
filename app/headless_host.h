// The host of batch runs and of runs without a display.
//
// Nobody is there to answer: every message box text goes to stderr as
// "Dravex: <text>", a question takes its safe default and says so
// ("Dravex: Save changes to x? [answered: No]"), status notes go to stderr,
// and pumping a message dispatches one posted command. It never waits.
#pragma once

#include <string>

#include "model/util/host.h"

namespace dvx {

// The answer a batch run gives to a box of `style`: OK/Cancel -> Cancel,
// Abort/Retry/Ignore -> Abort, Yes/No -> No, Yes/No/Cancel -> No,
// Retry/Cancel -> Cancel, OK -> OK.
int batchAnswer(unsigned style);

// Name of a DVX_ID* button ("OK", "Cancel", ...).
const char* buttonName(int id);

class HeadlessHost final : public Host {
public:
    int messageBox(const char* text, unsigned style) override;
    void statusNote(const char* text) override;
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override;
    void beep() override {}
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string clipboardText() override { return clipboard_; }

private:
    std::string clipboard_;
};

}  // namespace dvx
