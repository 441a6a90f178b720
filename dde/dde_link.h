// The exchange blocks and the program's exchange server: start-up, the
// server's transaction handling, each block's evaluation by its connector
// counts, the link texts of Copy Link and Paste Link.
//
// A block with inputs publishes them (DDEsend: an advise at every
// evaluation); a block with inputs and outputs publishes and then waits up
// to its data time-out for values poked back (DDE); a block with outputs
// only requests values from its server (DDEreceive).
#pragma once

#include <optional>
#include <string>

#include "dde/exchange.h"

namespace dvx {

struct Node;

// Registers the evaluation, run start and release steps of the three kinds
// and the exchange pump of the hosts (installCore calls it).
void installDde();

// Starts the server under "Dravex". On failure shows "Can't access DDE
// subsystem" and leaves the exchange off until the program ends (later
// calls do nothing). The window starts it at start-up; a batch run when its
// first exchange block starts a run, so batch runs without one never touch
// the bus.
bool ddeStartup();
void ddeShutdown();
bool ddeStarted();

void createItemHandles(Node* block);
void freeItemHandles(Node* block);

Node* ddeBlockByTopic(dde::StringHandle topic);
Node* ddeBlockByTopicAndItem(dde::StringHandle topic, dde::StringHandle item);
Node* ddeBlockByConversation(dde::Conversation conv);

// The server's transaction callback.
dde::TransactionResult ddeCallback(const dde::Transaction& t);

// The block's inputs as served text: "%g" each while a run is active, "0"
// otherwise, separated by "\r\n" (itemLayout 1) or ",", ended by "\r\n".
// None for a format the server does not take.
std::optional<std::string> formatDdeValues(const Node* block, int format);

// Reads numbers of `text` into the block's outputs in order (only the text
// format; other data is ignored). "\n", "\r", "," and "|" separate them; a
// text that is no number shows "Unknown number '%Fs'" and leaves that
// output unchanged.
void parseDdeValues(Node* block, const std::string& text, int format);

// Connects the block to its server and topic as a client. False (with
// "Failed DDE connect to %Fs" once until the error mark is cleared) when no
// server takes the topic.
bool connectLink(Node* block);

void prepareDdeBlock(Node* block);
void evaluateDdeBlock(Node* block);

// The "Link" clipboard data: "dravex", NUL, topic, NUL, item, NUL, NUL.
std::string linkClipboardData(const std::string& topic, const std::string& item);
struct LinkData {
    std::string service, topic, item;
};
std::optional<LinkData> parseLinkClipboardData(const std::string& data);

// Copy Link: the link data of the block's send item (none without a "|" in
// its server and topic or without a send item). Recomputes itemLayout.
std::optional<std::string> copyLinkData(Node* block);

// Paste Link: sets a DDEreceive block's server, topic and receive item from
// link data and its outputs from the item's range (else 1).
bool applyPastedLink(Node* block, const std::string& data);

void resetDdeForTests();

}  // namespace dvx
