// The host of the fuzz targets: answers every box as a batch run does and
// shows nothing, so that a target runs as fast as the code it drives.
#pragma once

#include <string>

#include "model/util/host.h"

namespace dvx::fuzz {

class QuietHost : public dvx::Host {
public:
    int messageBox(const char*, unsigned style) override { return dvx::batchAnswer(style); }
    void statusNote(const char*) override {}
    void invalidateStatusField(int) override {}
    void invalidateBlock(dvx::Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override {}
    dvx::ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }
};

}  // namespace dvx::fuzz
