// The exchange layer: services, topics, items and transactions in the
// manner of the old platform's dynamic data exchange manager, carried over
// the desktop's D-Bus session bus.
//
// A program that starts the layer under a service name S owns the bus
// names "org.dravex.<S>.p<pid>" and, when it is the first, "org.dravex.<S>"
// (S reduced to letters, digits and "_"; so a second instance still works).
// It serves one object, "/org/dravex/Dde", with the interface
// "org.dravex.Dde1" (docs/dde.md has its introspection data):
//   Connect(s topic) -> u conversation      0 when refused
//   Request(u conv, s item, s format) -> (b ok, s data)
//   Poke(u conv, s item, s format, s data) -> b acknowledged
//   AdviseStart(u conv, s item, s format) -> b
//   AdviseStop(u conv, s item) -> b
//   Disconnect(u conv)
//   RequestOnce(s topic, s item, s format) -> (b ok, s data)
//   PokeOnce(s topic, s item, s format, s data) -> b acknowledged
//   signal Advise(u conv, s item, s format, s data)
// Conversations belong to the client's connection: only the bus name that
// connected may use one, and a client that leaves the bus ends its
// conversations. The two ...Once methods hold a whole conversation in one
// call, for clients that make one connection per call (gdbus).
// Formats are names: "TEXT" (the standard text format), "Csv", "Link".
// Data is text.
//
// Incoming messages are handled one at a time by pumpOne(), which the run
// loop's message pump calls; a client call to a server in this same process
// is answered directly, without the bus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dvx::dde {

using StringHandle = std::uint32_t;  // 0: none
using Conversation = std::uint32_t;  // 0: none

enum Format : int { kFormatNone = 0, kFormatText = 1, kFormatCsv = 2, kFormatLink = 3 };
const char* formatName(int format);
int formatFromName(const std::string& name);

// Transaction types (the old manager's codes).
enum TransactionType : int {
    kXtypConnect = 0x1062,
    kXtypConnectConfirm = 0x8072,
    kXtypAdvStart = 0x1030,
    kXtypAdvStop = 0x8040,
    kXtypRequest = 0x20B0,
    kXtypAdvReq = 0x2022,
    kXtypPoke = 0x4090,
    kXtypDisconnect = 0x80C2,
};

struct Transaction {
    int type = 0;
    int format = kFormatNone;
    Conversation conversation = 0;
    StringHandle topic = 0;
    StringHandle item = 0;
    std::string data;
};

// What the server's callback answers: `accepted` for connect, advise start
// and poke; `data` for request and advise request.
struct TransactionResult {
    bool accepted = false;
    std::optional<std::string> data;
};

using Callback = std::function<TransactionResult(const Transaction&)>;

// Error codes (the old manager's, from 0x4000).
enum ErrorCode : int {
    kErrNone = 0,
    kErrDllNotInitialized = 0x4003,
    kErrInvalidParameter = 0x4006,
    kErrNotProcessed = 0x4009,
    kErrNoConvEstablished = 0x400A,
    kErrServerDied = 0x400E,
    kErrSysError = 0x400F,
};

// Starts the layer: connects to the session bus, takes the bus names of
// `service` and serves the object. False (and the layer off) when no
// session bus is reachable.
bool startup(const std::string& service, Callback callback);
void shutdown();
bool started();

// String handles: case-insensitive texts (equal texts give equal handles).
StringHandle createStringHandle(const std::string& text);
std::string stringOf(StringHandle handle);
void freeStringHandle(StringHandle handle);

// Client side. Connect looks for a server of `service` that accepts
// `topic` (this program's own server first); 0 when none does.
Conversation connect(StringHandle service, StringHandle topic);
std::optional<std::string> request(Conversation conv, StringHandle item, int format, int timeoutMs);
bool poke(Conversation conv, StringHandle item, int format, const std::string& data, int timeoutMs);
void disconnect(Conversation conv);

// Server side: every advise loop on `topic` and `item` gets the data the
// callback answers for an advise request. False when the layer is off.
bool postAdvise(StringHandle topic, StringHandle item);

// The topic of a conversation served here (0 when unknown).
StringHandle conversationTopic(Conversation conv);

// Handles one incoming message; false when none was pending.
bool pumpOne();

// True while the layer has a bus connection, so that pumpOne may find a
// message; false when it surely finds none.
bool busOpen();

// The bus connection's file descriptor for an event loop (-1 when off).
int pollDescriptor();

// True when messages already read from the bus wait in its queue (the
// descriptor then stays quiet: pump again without waiting for it).
bool messagesQueued();

// Waits up to `timeoutMs` for a message to pump; false on time-out or
// when the layer is off.
bool waitForMessage(int timeoutMs);

int lastError();

// This program's unique bus name ("" when off).
std::string uniqueName();

// The bus name prefix of a service ("Dravex" -> "org.dravex.Dravex").
std::string busNameOf(const std::string& service);

}  // namespace dvx::dde
