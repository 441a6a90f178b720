#include "dde/dde_link.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "blocks/data_file.h"
#include "blocks/dde_record.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/run_store.h"
#include "engine/read_input.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/blocks.h"
#include "model/node.h"
#include "model/util/host.h"

namespace dvx {

namespace {

// Program-wide exchange state.
struct DdeState {
    bool started = false;
    bool failed = false;  // startup failed: off until the program ends
    dde::StringHandle service = 0;
    // The block whose client call is being answered by this program's own
    // server: it is never its own partner (a DDEreceive block linked to a
    // topic of its own diagram would otherwise connect to itself and take
    // itself for an outside client).
    const Node* clientBlock = nullptr;
};


DdeState& state() {
    static DdeState s;
    return s;
}

// Marks `block` as the client for the length of one client call.
class ClientCall {
public:
    // Saves the previous client rather than assuming none, so calls nested through the message
    // pump restore it in the right order.
    explicit ClientCall(const Node* block) : saved_(state().clientBlock) { state().clientBlock = block; }
    ~ClientCall() { state().clientBlock = saved_; }
    ClientCall(const ClientCall&) = delete;
    ClientCall& operator=(const ClientCall&) = delete;

private:
    const Node* saved_;
};

// Indexed by the low byte of the error code, so the order of the names matters: inserting or
// sorting entries would mislabel errors.
constexpr const char* kErrorNames[] = {
    "ADVACKTIMEOUT", "BUSY",          "DATAACKTIMEOUT", "DLL_NOT_INITIALIZED", "DLL_USAGE",   "EXECACKTIMEOUT",
    "INVALIDPARAMETER", "LOW_MEMORY", "MEMORY_ERROR",   "NOTPROCESSED",        "NO_CONV_ESTABLISHED",
    "POKEACKTIMEOUT", "POSTMSG_FAILED", "REENTRANCY",   "SERVER_DIED",         "SYS_ERROR",   "UNADVACKTIMEOUT",
    "UNFOUND_QUEUE_ID",
};

bool knownFormat(int format) {
    return format == dde::kFormatText || format == dde::kFormatCsv || format == dde::kFormatLink;
}

// Ports count from 1. A block with a signal record takes as many values as it has elements; one
// without has a single value, so ports above 1 are dropped.
void setBlockOutput(Node* block, int port, double value) {
    if (SignalRecord* rec = (block->flags2 & kNodeHasSignalRecord) ? block->out.v.record : nullptr) {
        if (port <= rec->elemCount) {
            rec->elems[port - 1].type = kSigDouble;
            rec->elems[port - 1].v.d = value;
        }
        return;
    }
    if (port == 1) block->out.v.d = value;
}

void reportDdeError() {
    const int code = dde::lastError();
    const unsigned index = static_cast<unsigned>(code) & 0xFF;
    // Codes beyond the table are shown as "?" next to their hex value.
    const char* name = index < sizeof kErrorNames / sizeof kErrorNames[0] ? kErrorNames[index] : "?";
    _DEBMSG("DDE error (0x%X): %s", static_cast<unsigned>(code), name);
}

// One round of the message pump: a posted command or an exchange message.
void pumpRound() { host().pumpOneMessage(); }

// Release hook for a block that goes away: ends its conversation and gives back its string
// handles.
void releaseBlock(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    if (r->conversation && (r->conversation & 0x80000000u)) dde::disconnect(r->conversation);
    freeItemHandles(block);
}

// The hosts' pump looks at the bus while it is open (installed by
// ddeStartup, removed by ddeShutdown): without a bus a run's step makes no
// call for it. A message may come whenever the bus is open: that is said
// before each look.
bool pumpTheBus() {
    if (!dde::busOpen()) return false;
    noteMessageHandling();
    return dde::pumpOne();
}

void runStart(Node* block) { prepareDdeBlock(block); }

}  // namespace

void installDde() {
    // The three exchange blocks differ only in their connectors (the record
    // says which way values go): one record serves them all.
    BlockBehavior exchange{
        .evaluate = evaluateDdeBlock,
        .run = {.runStart = runStart},
        .extension = ddeRecordHooks(),
        .face = kLabelFace,
        .dialog = BlockDialog::ddeLink,
        .file = {"dde"},
    };
    const struct {
        const char* type;
        const char* title;
    } links[] = {{"DDE", "DDE Link Configure"},
                 {"DDEreceive", "DDE Receive Link Configure"},
                 {"DDEsend", "DDE Send Link Configure"}};
    for (const auto& link : links) {
        exchange.dialogTitle = link.title;
        registerBlockBehavior(link.type, exchange);
    }
    setDdeReleaseHook(releaseBlock);
}

bool ddeStartup() {
    DdeState& s = state();
    if (s.started) return true;
    if (s.failed) return false;
    if (!dde::startup("Dravex", ddeCallback)) {
        s.failed = true;
        _MBOX(DVX_MB_OK, "Can't access DDE subsystem");
        return false;
    }
    s.service = dde::createStringHandle("Dravex");
    s.started = true;
    setExchangePump(pumpTheBus);
    return true;
}

void ddeShutdown() {
    // The string handles end with the layer.
    for (Node* b : ddeBlocks()) {
        if (DdeLinkRecord* r = ddeRecord(b)) r->conversation = 0;
        freeItemHandles(b);
    }
    dde::shutdown();
    setExchangePump(nullptr);
    state().started = false;
    state().service = 0;
}

bool ddeStarted() { return state().started; }

// Fills in only the handles that are 0, so repeated calls neither leak nor replace any.
void createItemHandles(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    auto make = [](std::uint32_t& h, const char* text) {
        if (h == 0) h = dde::createStringHandle(text);
    };
    make(r->sendItemHandle, r->sendItem);
    make(r->receiveItemHandle, r->receiveItem);
    make(r->paramInItemHandle, r->paramInItem);
    make(r->paramOutItemHandle, r->paramOutItem);
    const std::string link = r->serverTopic;
    // The link text has the form service|topic and is split at its first bar: "Svc|Plant" gives
    // service "Svc" and topic "Plant". Without a bar both handles stay 0 and the block matches no
    // topic.
    const size_t bar = link.find('|');
    if (bar == std::string::npos) return;
    if (r->serviceHandle == 0) r->serviceHandle = dde::createStringHandle(link.substr(0, bar));
    if (r->topicHandle == 0) r->topicHandle = dde::createStringHandle(link.substr(bar + 1));
}

// Setting each handle to 0 makes createItemHandles build it again from the current text;
// applyPastedLink relies on this after changing the link.
void freeItemHandles(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    for (std::uint32_t* h : {&r->serviceHandle, &r->topicHandle, &r->sendItemHandle, &r->receiveItemHandle,
                             &r->paramInItemHandle, &r->paramOutItemHandle}) {
        dde::freeStringHandle(*h);
        *h = 0;
    }
}

Node* ddeBlockByTopic(dde::StringHandle topic) {
    for (Node* b : ddeBlocks()) {
        if (b == state().clientBlock) continue;
        DdeLinkRecord* r = ddeRecord(b);
        // Handles are made on first need, so a block can be found before it has been prepared for
        // a run.
        if (r->topicHandle == 0) createItemHandles(b);
        // The test for a nonzero handle keeps blocks without a usable link from matching a topic
        // of 0.
        if (r->topicHandle && r->topicHandle == topic) return b;
    }
    return nullptr;
}

// Several blocks may share a topic, so the item decides between them; any of a block's four items
// will do.
Node* ddeBlockByTopicAndItem(dde::StringHandle topic, dde::StringHandle item) {
    for (Node* b : ddeBlocks()) {
        if (b == state().clientBlock) continue;
        DdeLinkRecord* r = ddeRecord(b);
        if (r->topicHandle == 0) createItemHandles(b);
        if (!r->topicHandle || r->topicHandle != topic) continue;
        for (std::uint32_t h : {r->sendItemHandle, r->paramInItemHandle, r->receiveItemHandle, r->paramOutItemHandle})
            if (h == item) return b;
    }
    return nullptr;
}

Node* ddeBlockByConversation(dde::Conversation conv) {
    for (Node* b : ddeBlocks())
        if (ddeRecord(b)->conversation == conv) return b;
    return nullptr;
}

// Builds the reply from the block's inputs: 1.5 and 2 become "1.5,2" and a line end, or one value
// per line when itemLayout is 1. Outside a run each input is sent as 0. An unknown format gives no
// data.
std::optional<std::string> formatDdeValues(const Node* block, int format) {
    if (!knownFormat(format)) return std::nullopt;
    const DdeLinkRecord* r = ddeRecord(block);
    const bool running = runActive();
    std::string text;
    for (int i = 1; i <= block->inputs.curSize; ++i) {
        if (i > 1) text += r && r->itemLayout == 1 ? "\r\n" : ",";
        if (running) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", readInput(block, i));
            text += buf;
        } else {
            text += "0";
        }
    }
    // The reply grows with the inputs: values are never cut.
    return text + "\r\n";
}

// Stores the numbers of a text in the block's outputs in order, so "1.5,2" sets outputs 1 and 2.
// If the text holds fewer numbers than there are outputs, the later outputs keep their values.
// Formats other than plain text are ignored.
void parseDdeValues(Node* block, const std::string& text, int format) {
    if (format != dde::kFormatText) return;
    size_t pos = 0;
    for (int i = 1; i <= block->outputs.curSize && pos < text.size(); ++i) {
        while (pos < text.size() && std::strchr("\n\r,|", text[pos]) && text[pos] != '\0') ++pos;
        if (pos >= text.size()) break;
        double v = 0;
        if (readDataNumber(text, pos, v)) {
            setBlockOutput(block, i, v);
        } else {
            _MBOX(DVX_MB_OK, "Unknown number '%s'", text.c_str() + pos);
        }
    }
}

dde::TransactionResult ddeCallback(const dde::Transaction& t) {
    dde::TransactionResult result;
    switch (t.type) {
        case dde::kXtypConnect:
            result.accepted = ddeBlockByTopic(t.topic) != nullptr;
            break;
        case dde::kXtypConnectConfirm:
            if (Node* b = ddeBlockByTopic(t.topic)) {
                DdeLinkRecord* r = ddeRecord(b);
                r->linkFlags |= kDdeClientConnected;
                r->conversation = t.conversation;
            }
            break;
        case dde::kXtypAdvStart:
            result.accepted = knownFormat(t.format) && ddeBlockByTopicAndItem(t.topic, t.item) != nullptr;
            break;
        case dde::kXtypRequest:
        case dde::kXtypAdvReq:
            if (Node* b = ddeBlockByTopicAndItem(t.topic, t.item)) {
                const CurrentBlockScope current(b);
                result.data = formatDdeValues(b, t.format);
            }
            break;
        case dde::kXtypPoke: {
            // Every poke is acknowledged; only the three formats reach a block.
            result.accepted = true;
            if (!knownFormat(t.format)) break;
            Node* b = ddeBlockByTopicAndItem(t.topic, t.item);
            if (!b) {
                result.accepted = false;
                break;
            }
            // The poke's messages are this block's, whatever block the run
            // was evaluating when the transaction came in.
            const CurrentBlockScope current(b);
            DdeLinkRecord* r = ddeRecord(b);
            if (t.item != r->paramOutItemHandle) {
                // The whole text: a cut could end inside a number and
                // store a wrong value (and leave later outputs silently).
                parseDdeValues(b, t.data, t.format);
                r->linkFlags &= static_cast<std::uint8_t>(~kDdeWaitingForPoke);
            } else {
                if (!r->dataText) r->dataText = new std::string;
                *r->dataText = t.data;
            }
            break;
        }
        case dde::kXtypDisconnect: {
            Node* b = ddeBlockByConversation(t.conversation);
            if (!b && t.topic) b = ddeBlockByTopic(t.topic);
            if (b) {
                // The partner is gone: a block waiting for its poke stops waiting.
                DdeLinkRecord* r = ddeRecord(b);
                r->conversation = 0;
                r->linkFlags &= static_cast<std::uint8_t>(~kDdeWaitingForPoke);
            }
            break;
        }
        default: break;
    }
    return result;
}

// Makes sure that a client block has a conversation. An existing one is kept, so this can be
// called before each request.
bool connectLink(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return false;
    if (r->conversation) return true;
    if (r->topicHandle == 0) createItemHandles(block);
    dde::Conversation conv = 0;
    // If the layer is not running or the link has no service, conv stays 0 and the failure is
    // reported like a refused connection.
    if (state().started && r->serviceHandle) {
        const ClientCall call(block);
        conv = dde::connect(r->serviceHandle, r->topicHandle);
    }
    if (conv == 0) {
        // The error mark limits the message to one per block; without it each evaluation would
        // open another box.
        if (!hasErrorMark(block)) {
            char text[160];
            std::snprintf(text, sizeof text, "Failed DDE connect to %s", r->serverTopic);
            _MBOX(DVX_MB_OK, "%s", text);
            highlightWithCompounds(block);
            noteBlockError();
        }
        return false;
    }
    r->conversation = conv;
    return true;
}

void prepareDdeBlock(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    // Batch runs start the server with their first exchange block.
    if (!state().started && !ddeStartup()) return;
    if (r->topicHandle == 0) createItemHandles(block);
    // Only blocks with outputs and no inputs are clients; those with inputs wait for others to
    // connect.
    if (block->inputs.curSize == 0 && block->outputs.curSize > 0) connectLink(block);
}

void evaluateDdeBlock(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return;
    // The exchange is pumped inside this step (the block waits for its peer):
    // whatever a message reads or writes, it finds in the blocks.
    const RunStoreReleasedForMessages messagesInsideTheStep(executionLists().store);
    const int nIn = block->inputs.curSize;
    const int nOut = block->outputs.curSize;
    if (nIn > 0) {
        if (nOut > 0 && (r->linkFlags & kDdeWaitingForPoke)) {
            host().beep();
            return;
        }
        if (!dde::postAdvise(r->topicHandle, r->sendItemHandle)) reportDdeError();
        if (nOut == 0) {
            for (int i = 0; i < 5; ++i) pumpRound();
            return;
        }
        r->linkFlags |= kDdeWaitingForPoke;
        // Whole seconds, on a clock that does not jump with the time of day.
        // (A time-out beyond a day waits a day; one that is no number, not at all.)
        const double limit = r->dataTimeout >= 1 ? std::min(r->dataTimeout, 86400.0) : 0.0;
        const auto timeout = std::chrono::seconds(static_cast<long>(limit));
        const auto start = std::chrono::steady_clock::now();
        while ((r->linkFlags & kDdeWaitingForPoke) && std::chrono::steady_clock::now() - start < timeout) {
            // (A window's pump may pass over the bus between its passes of
            // the event loop: the exchange is pumped here too.)
            if (!host().pumpOneMessage() && !pumpExchange()) dde::waitForMessage(5);
        }
        for (int i = 0; i < 5; ++i) pumpRound();
        r->linkFlags &= static_cast<std::uint8_t>(~kDdeWaitingForPoke);
        return;
    }
    if (nOut == 0) return;
    if (r->conversation == 0 && !connectLink(block)) return;
    if (r->linkFlags & kDdeClientConnected) return;
    std::optional<std::string> data;
    {
        const ClientCall call(block);
        data = dde::request(r->conversation, r->receiveItemHandle, dde::kFormatText, 2500);
    }
    if (data) {
        parseDdeValues(block, *data, dde::kFormatText);  // uncut, as pokes
        return;
    }
    if (!hasErrorMark(block)) {
        char text[200];
        std::snprintf(text, sizeof text, "DDE Server %s ignored XTYP_REQUEST for item '%s'", r->serverTopic,
                      r->receiveItem);
        reportBlockError(block, text);
    }
}

// The layout is three strings, each ended by a zero byte, and a further zero byte at the end. The
// zeros are added as characters because a C string literal would stop at them.
std::string linkClipboardData(const std::string& topic, const std::string& item) {
    std::string data = "dravex";
    data += '\0';
    data += topic;
    data += '\0';
    data += item;
    data += '\0';
    data += '\0';
    return data;
}

// Reads the three strings back. The zero after the item may be missing, in which case the item
// runs to the end of the data. The service must not be empty, while an empty topic or item is
// accepted.
std::optional<LinkData> parseLinkClipboardData(const std::string& data) {
    LinkData link;
    size_t a = data.find('\0');
    if (a == std::string::npos) return std::nullopt;
    size_t b = data.find('\0', a + 1);
    if (b == std::string::npos) return std::nullopt;
    size_t c = data.find('\0', b + 1);
    if (c == std::string::npos) c = data.size();
    link.service = data.substr(0, a);
    link.topic = data.substr(a + 1, b - a - 1);
    link.item = data.substr(b + 1, c - b - 1);
    if (link.service.empty()) return std::nullopt;
    return link;
}

std::optional<std::string> copyLinkData(Node* block) {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return std::nullopt;
    itemLayoutFromRange(block, block->inputs.curSize, block->outputs.curSize);
    const std::string link = r->serverTopic;
    // Only the part after the bar is copied as topic, since linkClipboardData writes this
    // program's own name as the service.
    const size_t bar = link.find('|');
    // Without an item to send or a complete link there is nothing another program could connect
    // to.
    if (!r->sendItem[0] || bar == std::string::npos) return std::nullopt;
    return linkClipboardData(link.substr(bar + 1), r->sendItem);
}

bool applyPastedLink(Node* block, const std::string& data) {
    DdeLinkRecord* r = ddeRecord(block);
    auto link = parseLinkClipboardData(data);
    if (!r || !link) return false;
    // The service of our own links is "Dravex" (the data says "dravex").
    const std::string service = link->service == "dravex" ? "Dravex" : link->service;
    setDdeText(r->serverTopic, service + "|" + link->topic);
    setDdeText(r->receiveItem, link->item);
    // The old handles belong to the previous texts. Once they are freed, the next lookup or
    // connection makes new ones from the pasted link.
    freeItemHandles(block);
    itemLayoutFromRange(block, 0, 0);
    return true;
}

void resetDdeForTests() {
    ddeShutdown();
    // A fresh state also forgets an earlier startup failure, which ddeShutdown alone keeps.
    state() = DdeState{};
}

}  // namespace dvx
