// The host: everything the core asks of the world around it.
//
// The core (model, blocks, engine, numerics, files, codegen and the shell
// logic) never talks to a window system. It reaches the user through this
// small interface: message boxes, the status line, repainting a block or a
// status field, the wait cursor, pumping one pending message, beeping, the
// screen size and the clipboard. The Qt user interface installs its own
// host; batch runs and tests use the headless host (app/headless_host.h) or
// a scripted one.
#pragma once

#include <string>

#include "dravex.h"

namespace dvx {

struct Node;

struct ScreenSize {
    int width;
    int height;
};

class Host {
public:
    virtual ~Host() = default;

    // Shows `text` in a box captioned with the product name. `style` uses the
    // DVX_MB_* values of dravex.h (buttons | icon | modality). Returns the
    // DVX_ID* value of the button chosen.
    virtual int messageBox(const char* text, unsigned style) = 0;

    // A status-line note that needs no answer ("Misshapen block resized ...").
    virtual void statusNote(const char* text) = 0;

    // Marks one status bar field (kind 0..4) for repainting.
    virtual void invalidateStatusField(int kind) = 0;

    // Marks a block's window for repainting (null: the whole diagram).
    virtual void invalidateBlock(Node* block) = 0;

    virtual void setWaitCursor(bool wait) = 0;

    // Handles one pending message, if there is one. Returns false when
    // nothing was pending. The run loop calls this once per time step.
    virtual bool pumpOneMessage() = 0;

    // True when pumpOneMessage calls noteMessageHandling() (below) before it
    // handles anything that may read or write the diagram. The run loop
    // keeps a run's values in a store of its own while it steps and brings
    // the blocks up to date before a message is handled: with a host that
    // announces its messages it does so when told, with any other host
    // before every pump. Asked once per run.
    virtual bool announcesMessages() const { return false; }

    // A flag that is true whenever pumpOneMessage may find something to
    // handle, or null (the default): the run loop pumps at every step. With
    // a flag it reads the flag at every step and pumps only when it is set.
    // Asked once per run.
    virtual const bool* messagesMayWait() const { return nullptr; }

    virtual void beep() = 0;

    // Size of the screen in pixels, used to place blocks after a load.
    virtual ScreenSize screenSize() const = 0;

    // True when nobody is there to answer: questions take their safe default.
    virtual bool isBatch() const = 0;

    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0;
};

// The answer given when nobody is there (batch runs, the default host, the
// tests' scripted host when it has no answer queued): OK/Cancel -> Cancel,
// Yes/No -> No, Yes/No/Cancel -> No, Retry/Cancel -> Cancel, OK -> OK.
// Abort/Retry/Ignore -> Ignore: block errors and debug messages let the run
// go on (the exit code still reports a block error); the assertion box,
// which carries the error icon, -> Abort, which ends the program.
int batchAnswer(unsigned style);

// True for the assertion box's style (Abort/Retry/Ignore with the error icon).
bool isAssertionStyle(unsigned style);

// Name of a DVX_ID* button ("OK", "Cancel", ...).
const char* buttonName(int id);

// The installed host. Before any host is installed this is a headless host
// that writes every message to stderr and answers with batchAnswer.
Host& host();

// Installs `h` (not owned). Passing nullptr restores the default headless host.
void setHost(Host* h);

// The value exchange's incoming messages join every host's message pump:
// a host's pumpOneMessage calls pumpExchange(), which handles one pending
// exchange message (true when it did). Null: none (the default).
using ExchangePump = bool (*)();
void setExchangePump(ExchangePump pump);
bool pumpExchange();

// Said by a pump before it handles a message (see Host::announcesMessages):
// calls the installed hook, if any. The exchange pump installed with
// setExchangePump says it itself.
using MessageHandlingHook = void (*)();
void setMessageHandlingHook(MessageHandlingHook hook);
void noteMessageHandling();

}  // namespace dvx
