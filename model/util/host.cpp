/*
 * Routes messages, status updates and clipboard text to the installed host, or to a built-in one
 * that writes to stderr and answers questions itself. The exchange pump and the message hook are
 * optional function pointers kept beside it. An installed host is not owned here, so it must stay
 * alive until setHost replaces it or passes null to return to the fallback.
 */
#include "model/util/host.h"

#include <cstdio>

namespace dvx {

// Both the button set and the icon must match; the same buttons with another icon are an ordinary
// question, which batchAnswer answers with Ignore instead of Abort.
bool isAssertionStyle(unsigned style) {
    return (style & DVX_MB_TYPEMASK) == DVX_MB_ABORTRETRYIGNORE && (style & DVX_MB_ICONMASK) == DVX_MB_ICONHAND;
}

int batchAnswer(unsigned style) {
    switch (style & DVX_MB_TYPEMASK) {
    case DVX_MB_OKCANCEL: return DVX_IDCANCEL;
    case DVX_MB_ABORTRETRYIGNORE: return isAssertionStyle(style) ? DVX_IDABORT : DVX_IDIGNORE;
    case DVX_MB_YESNOCANCEL: return DVX_IDNO;
    case DVX_MB_YESNO: return DVX_IDNO;
    case DVX_MB_RETRYCANCEL: return DVX_IDCANCEL;
    default: return DVX_IDOK;
    }
}

const char* buttonName(int id) {
    switch (id) {
    case DVX_IDOK: return "OK";
    case DVX_IDCANCEL: return "Cancel";
    case DVX_IDABORT: return "Abort";
    case DVX_IDRETRY: return "Retry";
    case DVX_IDIGNORE: return "Ignore";
    case DVX_IDYES: return "Yes";
    case DVX_IDNO: return "No";
    default: return "?";
    }
}

namespace {

// The value exchange's pump, and whether one is installed (the fallback
// host's only messages come through it).
struct ExchangeState {
    ExchangePump pump = nullptr;
    // Kept as a separate bool because messagesMayWait hands out its address, letting a caller poll
    // it without a call.
    bool installed = false;
};

ExchangeState& exchange() {
    static ExchangeState e;
    return e;
}

// Answers every question with its safe default and writes the text to
// stderr. Used until a real host is installed.
class StderrHost final : public Host {
public:
    int messageBox(const char* text, unsigned style) override {
        const int reply = batchAnswer(style);
        // A box with only an OK button offers no choice, so its line leaves out the answer.
        if ((style & DVX_MB_TYPEMASK) != DVX_MB_OK)
            std::fprintf(stderr, "Dravex: %s [answered: %s]\n", text, buttonName(reply));
        else
            std::fprintf(stderr, "Dravex: %s\n", text);
        return reply;
    }
    void statusNote(const char* text) override { std::fprintf(stderr, "Dravex: %s\n", text); }
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return pumpExchange(); }
    bool announcesMessages() const override { return true; }
    // The pointer stays valid because the state is a function-local static, and later
    // setExchangePump calls show through it.
    const bool* messagesMayWait() const override { return &exchange().installed; }
    void beep() override {}
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return true; }
    // The text stays in this object's memory and never reaches the desktop clipboard.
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

namespace {
MessageHandlingHook& messageHook() {
    static MessageHandlingHook hook = nullptr;
    return hook;
}
}  // namespace

void setExchangePump(ExchangePump pump) {
    exchange().pump = pump;
    // Both fields change together, so installed is true exactly when a pump is set; null removes
    // the pump.
    exchange().installed = pump != nullptr;
}

void setMessageHandlingHook(MessageHandlingHook hook) { messageHook() = hook; }

void noteMessageHandling() {
    if (const MessageHandlingHook hook = messageHook()) hook();
}

// Called at every step of a run: one look at the pump.
bool pumpExchange() {
    const ExchangePump pump = exchange().pump;
    // Without a pump this returns false, which the fallback host's pumpOneMessage passes on.
    return pump ? pump() : false;
}

}  // namespace dvx
