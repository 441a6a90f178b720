#include "model/util/host.h"

#include <cstdio>

namespace dvx {

namespace {

// Answers every question with its safe default and writes the text to
// stderr. Used until a real host is installed.
class StderrHost final : public Host {
public:
    int messageBox(const char* text, unsigned style) override {
        int reply = DVX_IDOK;
        const char* said = nullptr;
        switch (style & DVX_MB_TYPEMASK) {
        case DVX_MB_OKCANCEL: reply = DVX_IDCANCEL; said = "Cancel"; break;
        case DVX_MB_ABORTRETRYIGNORE: reply = DVX_IDABORT; said = "Abort"; break;
        case DVX_MB_YESNOCANCEL: reply = DVX_IDNO; said = "No"; break;
        case DVX_MB_YESNO: reply = DVX_IDNO; said = "No"; break;
        case DVX_MB_RETRYCANCEL: reply = DVX_IDCANCEL; said = "Cancel"; break;
        default: break;
        }
        if (said) std::fprintf(stderr, "Dravex: %s [answered: %s]\n", text, said);
        else std::fprintf(stderr, "Dravex: %s\n", text);
        return reply;
    }
    void statusNote(const char* text) override { std::fprintf(stderr, "Dravex: %s\n", text); }
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override {}
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string clipboardText() override { return clipboard_; }

private:
    std::string clipboard_;
};

struct HostState {
    StderrHost fallback;
    Host* current = nullptr;
};

HostState& state() {
    static HostState s;
    return s;
}

}  // namespace

Host& host() {
    HostState& s = state();
    return s.current ? *s.current : s.fallback;
}

void setHost(Host* h) { state().current = h; }

}  // namespace dvx
