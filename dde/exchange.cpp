/*
 * Runs conversations between clients and servers over the D-Bus session bus, and answers those
 * inside this process by direct calls. startup opens the connection, registers the object and only
 * then takes the bus names; shutdown drops everything again. An incoming bus message enters
 * through pumpOne, and its method handler goes on to a serve function, which builds a Transaction
 * and hands it to the callback. On the client side, connect, request, poke and disconnect look up
 * how the server is reached and either call those same serve functions or send a bus call. All of
 * it shares one unlocked ExchangeState, so callers must not use it from several threads at once.
 */
#include "dde/exchange.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <sdbus-c++/sdbus-c++.h>
#include <vector>

namespace dvx::dde {

namespace {

// The served object and the calls to other programs both use these two constants, so two instances
// can talk only while their values agree.
constexpr const char* kInterface = "org.dravex.Dde1";
constexpr const char* kObjectPath = "/org/dravex/Dde";

// A slot of the handle table. A handle is the slot's index plus one, which keeps 0 free for
// "none"; a slot with no uses left is open for another text.
struct HandleEntry {
    // The spelling of whoever filled the slot. Later creators that differ only in case share it,
    // so stringOf may return another case than they passed.
    std::string text;
    std::string key;  // lower case
    int uses = 0;
};

// Owns one use of the topic handle and one of the item handle in each advise entry;
// serveDisconnect gives them all back.
struct ServedConversation {
    StringHandle topic = 0;
    std::string client;  // the client's unique bus name
    std::set<std::pair<StringHandle, int>> advises;  // (item, format)
};

// The key in the client map is this program's own number and differs from `remote`: the first
// connection is 0x80000001 here and may be 1 at the server.
struct ClientConversation {
    std::string server;         // unique bus name; empty for this program's own server
    Conversation remote = 0;    // the conversation number at the server
};

struct ExchangeState {
    std::unique_ptr<sdbus::IConnection> bus;
    std::unique_ptr<sdbus::IObject> object;
    std::unique_ptr<sdbus::IProxy> busDaemon;  // org.freedesktop.DBus
    // Proxies by unique bus name, made on demand by serverProxy and kept for later calls.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> servers;
    Callback callback;
    std::string service;
    std::vector<HandleEntry> handles;
    std::map<Conversation, ServedConversation> served;
    std::map<Conversation, ClientConversation> clients;
    // Starts at 1 because a Connect answer of 0 means refused.
    Conversation nextServed = 1;
    // Client conversations are numbered apart from served ones, so that a
    // block can be looked up by either.
    Conversation nextClient = 0x80000001u;
    // connect clears this first; request, poke and postAdvise write it only on some failures, so
    // an old code can still stand after a later success.
    int lastError = 0;
    bool pumping = false;  // a message is being handled (no re-entry)
};

// Ends the bus objects in the order they depend on each other (the object
// and the proxies hold the connection).
void closeBus(ExchangeState& s) {
    s.servers.clear();
    s.busDaemon.reset();
    s.object.reset();
    s.bus.reset();
}

// The state object itself lives until the program ends. shutdown and a failed startup assign a
// fresh value to it, so references to it stay good, but iterators into its maps do not.
ExchangeState& state() {
    static ExchangeState s;
    return s;
}

std::string lower(const std::string& s) {
    std::string out = s;
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Without a callback the default result stands: not accepted and no data.
TransactionResult call(const Transaction& t) {
    ExchangeState& s = state();
    if (!s.callback) return {};
    return s.callback(t);
}

// The server's side of each operation, for bus clients and for this
// program's own client alike.
Conversation serveConnect(const std::string& client, const std::string& topicText) {
    // The connect transaction carries no conversation number, since none is given out before the
    // callback accepts the topic.
    ExchangeState& s = state();
    Transaction t;
    t.type = kXtypConnect;
    t.topic = createStringHandle(topicText);
    if (!call(t).accepted) {
        freeStringHandle(t.topic);
        return 0;
    }
    // From here the stored conversation owns the use of the topic handle taken above; only a
    // refusal frees it at once.
    const Conversation conv = s.nextServed++;
    s.served[conv] = ServedConversation{t.topic, client, {}};
    // Sent after the entry is stored, so that the callback can already find the new number through
    // conversationTopic.
    Transaction confirm;
    confirm.type = kXtypConnectConfirm;
    confirm.topic = t.topic;
    confirm.conversation = conv;
    call(confirm);
    return conv;
}

// Gives null both for an unknown number and for one that belongs to another client. The serve
// functions that take a client name rely on this check; serveDisconnect takes none, so its callers
// must pass a number they know to be right.
ServedConversation* servedBy(const std::string& client, Conversation conv) {
    auto it = state().served.find(conv);
    if (it == state().served.end() || it->second.client != client) return nullptr;
    return &it->second;
}

// postAdvise uses this too, with kXtypAdvReq as the type. No data means either that the
// conversation is not this client's or that the callback gave none.
std::optional<std::string> serveRequest(const std::string& client, Conversation conv, const std::string& item,
                                        int format, int type = kXtypRequest) {
    ServedConversation* c = servedBy(client, conv);
    if (!c) return std::nullopt;
    Transaction t;
    t.type = type;
    t.format = format;
    t.conversation = conv;
    t.topic = c->topic;
    // While some other holder uses an equal text this yields the same number, so the callback can
    // compare handles instead of texts. This use ends right after the call; a callback that keeps
    // the handle needs a use of its own.
    t.item = createStringHandle(item);
    auto result = call(t).data;
    freeStringHandle(t.item);
    return result;
}

bool servePoke(const std::string& client, Conversation conv, const std::string& item, int format,
               const std::string& data) {
    ServedConversation* c = servedBy(client, conv);
    // A wrong conversation and a refused poke look the same to the client: both give false.
    if (!c) return false;
    Transaction t;
    t.type = kXtypPoke;
    t.format = format;
    t.conversation = conv;
    t.topic = c->topic;
    t.item = createStringHandle(item);
    t.data = data;
    const bool ok = call(t).accepted;
    freeStringHandle(t.item);
    return ok;
}

bool serveAdviseStart(const std::string& client, Conversation conv, const std::string& item, int format) {
    ServedConversation* c = servedBy(client, conv);
    if (!c) return false;
    Transaction t;
    t.type = kXtypAdvStart;
    t.format = format;
    t.conversation = conv;
    t.topic = c->topic;
    t.item = createStringHandle(item);
    if (!call(t).accepted) {
        freeStringHandle(t.item);
        return false;
    }
    // Repeating an advise for the same item and format adds no entry. The existing entry already
    // holds a use of the handle, so the extra one is freed and the count stays at one use per
    // entry.
    if (!c->advises.insert({t.item, format}).second) freeStringHandle(t.item);
    return true;
}

// Ends the item's advise loops in every format at once, as the call names no format.
bool serveAdviseStop(const std::string& client, Conversation conv, const std::string& item) {
    ServedConversation* c = servedBy(client, conv);
    if (!c) return false;
    // Equal texts share a handle, so comparing numbers is enough below. This use also keeps the
    // slot occupied while the entries' uses are freed.
    const StringHandle h = createStringHandle(item);
    bool found = false;
    for (auto it = c->advises.begin(); it != c->advises.end();) {
        if (it->first == h) {
            freeStringHandle(it->first);
            it = c->advises.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    freeStringHandle(h);
    return found;
}

// The callback runs while the entry still exists, so it can still ask for the topic; the handles
// are freed and the entry erased only afterwards. An unknown number does nothing.
void serveDisconnect(Conversation conv) {
    ExchangeState& s = state();
    auto it = s.served.find(conv);
    if (it == s.served.end()) return;
    Transaction t;
    t.type = kXtypDisconnect;
    t.conversation = conv;
    t.topic = it->second.topic;
    call(t);
    for (const auto& a : it->second.advises) freeStringHandle(a.first);
    freeStringHandle(it->second.topic);
    s.served.erase(it);
}

// A client that left the bus takes its conversations with it.
void clientVanished(const std::string& client) {
    // The numbers are collected first because serveDisconnect erases from the map that is being
    // walked.
    std::vector<Conversation> gone;
    for (const auto& [conv, c] : state().served)
        if (c.client == client) gone.push_back(conv);
    for (Conversation conv : gone) serveDisconnect(conv);
    // A server that left ends our conversations with it: the callback hears
    // of it as a disconnect of the client conversation.
    std::vector<Conversation> ended;
    for (const auto& [conv, c] : state().clients)
        if (c.server == client) ended.push_back(conv);
    for (Conversation conv : ended) {
        // Unlike a served conversation, this one is gone before the callback hears of it. The
        // transaction has no topic either, so the conversation number is all the callback has to
        // go by.
        state().clients.erase(conv);
        state().servers.erase(client);
        Transaction t;
        t.type = kXtypDisconnect;
        t.conversation = conv;
        call(t);
    }
}

// A whole conversation in one call, for clients that cannot hold one open
// across calls (a gdbus command line): connect, run `body`, disconnect.
template <typename Body>
auto oneShot(const std::string& client, const std::string& topic, Body body) -> decltype(body(Conversation{})) {
    // The conversation exists only inside this call and is ended before the result goes back. When
    // the topic is refused the result is the body's default value: no data for a request, false
    // for a poke.
    const Conversation conv = serveConnect(client, topic);
    if (conv == 0) return decltype(body(Conversation{})){};
    auto result = body(conv);
    serveDisconnect(conv);
    return result;
}

// The sender is known only while a message is being handled; at other times this is empty.
std::string sender(sdbus::IObject& object) {
    const sdbus::Message* m = object.getCurrentlyProcessedMessage();
    return m ? m->getSender() : std::string();
}

void registerObject() {
    ExchangeState& s = state();
    s.object = sdbus::createObject(*s.bus, kObjectPath);
    sdbus::IObject& o = *s.object;
    o.registerMethod("Connect").onInterface(kInterface).withInputParamNames("topic").withOutputParamNames("conversation")
        .implementedAs([&o](const std::string& topic) -> std::uint32_t { return serveConnect(sender(o), topic); });
    o.registerMethod("Request").onInterface(kInterface).withInputParamNames("conversation", "item", "format")
        .withOutputParamNames("ok", "data")
        .implementedAs([&o](std::uint32_t conv, const std::string& item, const std::string& format) {
            // D-Bus has no null value, so the flag tells "no answer" apart from an answer that is
            // empty text.
            auto data = serveRequest(sender(o), conv, item, formatFromName(format));
            return std::make_tuple(data.has_value(), data.value_or(std::string()));
        });
    o.registerMethod("Poke").onInterface(kInterface).withInputParamNames("conversation", "item", "format", "data")
        .withOutputParamNames("acknowledged")
        .implementedAs([&o](std::uint32_t conv, const std::string& item, const std::string& format,
                            const std::string& data) {
            return servePoke(sender(o), conv, item, formatFromName(format), data);
        });
    o.registerMethod("AdviseStart").onInterface(kInterface).withInputParamNames("conversation", "item", "format")
        .withOutputParamNames("accepted")
        .implementedAs([&o](std::uint32_t conv, const std::string& item, const std::string& format) {
            return serveAdviseStart(sender(o), conv, item, formatFromName(format));
        });
    o.registerMethod("AdviseStop").onInterface(kInterface).withInputParamNames("conversation", "item")
        .withOutputParamNames("stopped")
        .implementedAs([&o](std::uint32_t conv, const std::string& item) {
            return serveAdviseStop(sender(o), conv, item);
        });
    o.registerMethod("Disconnect").onInterface(kInterface).withInputParamNames("conversation")
        .implementedAs([&o](std::uint32_t conv) {
            // serveDisconnect does not look at the client, so ownership is checked here; another
            // client's number is ignored.
            if (servedBy(sender(o), conv)) serveDisconnect(conv);
        });
    o.registerMethod("RequestOnce").onInterface(kInterface).withInputParamNames("topic", "item", "format")
        .withOutputParamNames("ok", "data")
        .implementedAs([&o](const std::string& topic, const std::string& item, const std::string& format) {
            const std::string client = sender(o);
            auto data = oneShot(client, topic, [&](Conversation conv) {
                return serveRequest(client, conv, item, formatFromName(format));
            });
            return std::make_tuple(data.has_value(), data.value_or(std::string()));
        });
    o.registerMethod("PokeOnce").onInterface(kInterface).withInputParamNames("topic", "item", "format", "data")
        .withOutputParamNames("acknowledged")
        .implementedAs([&o](const std::string& topic, const std::string& item, const std::string& format,
                            const std::string& data) {
            const std::string client = sender(o);
            return oneShot(client, topic, [&](Conversation conv) {
                return servePoke(client, conv, item, formatFromName(format), data);
            });
        });
    o.registerSignal("Advise").onInterface(kInterface)
        .withParameters<std::uint32_t, std::string, std::string, std::string>("conversation", "item", "format",
                                                                              "data");
    o.finishRegistration();

    s.busDaemon = sdbus::createProxy(*s.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    s.busDaemon->uponSignal("NameOwnerChanged").onInterface("org.freedesktop.DBus")
        .call([](const std::string& name, const std::string& oldOwner, const std::string& newOwner) {
            // An empty new owner means that the name has left the bus. Well-known names are
            // reported as well, but they match nothing, since conversations are stored under
            // unique names.
            if (!oldOwner.empty() && newOwner.empty()) clientVanished(name);
        });
    s.busDaemon->finishRegistration();
}

sdbus::IProxy& serverProxy(const std::string& server) {
    // The lookup inserts an empty pointer for a new server. If making the proxy throws, that empty
    // entry stays and the next call tries again.
    auto& p = state().servers[server];
    if (!p) p = sdbus::createProxy(*state().bus, server, kObjectPath);
    return *p;
}

// The unique names of the servers of `service`, this program's first.
std::vector<std::string> serversOf(const std::string& service) {
    ExchangeState& s = state();
    std::vector<std::string> found;
    // Service names are case-insensitive: "dravex" finds org.dravex.Dravex.
    const std::string prefix = lower(busNameOf(service));
    std::vector<std::string> names;
    try {
        s.busDaemon->callMethod("ListNames").onInterface("org.freedesktop.DBus").withTimeout(std::chrono::seconds(2))
            .storeResultsTo(names);
    } catch (const sdbus::Error&) {
        // Without the list of names no server is found, and connect then reports
        // kErrNoConvEstablished.
        return found;
    }
    const std::string own = s.bus->getUniqueName();
    for (const auto& n : names) {
        const std::string key = lower(n);
        // Takes the plain name or the plain name followed by ".p". For "Dravex",
        // "org.dravex.dravex" and "org.dravex.dravex.p123" pass, while "org.dravex.dravexother"
        // does not.
        if (key != prefix && key.rfind(prefix + ".p", 0) != 0) continue;
        std::string owner;
        try {
            // One program may own both the plain name and its pid name. Resolving each to its
            // unique owner lets the check below list that program once, so connect does not ask it
            // twice.
            s.busDaemon->callMethod("GetNameOwner").onInterface("org.freedesktop.DBus")
                .withTimeout(std::chrono::seconds(2)).withArguments(n).storeResultsTo(owner);
        } catch (const sdbus::Error&) {
            // The name may have left the bus since it was listed; the others are still worth
            // trying.
            continue;
        }
        if (std::find(found.begin(), found.end(), owner) == found.end()) found.push_back(owner);
    }
    // A stable partition moves only this program forward and leaves the others in the order the
    // bus listed them.
    std::stable_partition(found.begin(), found.end(), [&](const std::string& o) { return o == own; });
    return found;
}

}  // namespace

const char* formatName(int format) {
    switch (format) {
        case kFormatText: return "TEXT";
        case kFormatCsv: return "Csv";
        case kFormatLink: return "Link";
        default: return "";
    }
}

// An unknown name gives kFormatNone, which the serve functions still pass on, so refusing it is up
// to the callback.
int formatFromName(const std::string& name) {
    const std::string n = lower(name);
    if (n == "text" || n == "cf_text" || n == "text/plain") return kFormatText;
    if (n == "csv") return kFormatCsv;
    if (n == "link") return kFormatLink;
    return kFormatNone;
}

std::string busNameOf(const std::string& service) {
    std::string out = "org.dravex.";
    for (unsigned char c : service) out += std::isalnum(c) ? static_cast<char>(c) : '_';
    // "org.dravex." is 11 characters long, so the "_" lands at the start of the service part.
    // D-Bus allows no name element that is empty or begins with a digit: "3d" becomes
    // "org.dravex._3d" and "" becomes "org.dravex._".
    if (service.empty() || std::isdigit(static_cast<unsigned char>(service[0]))) out.insert(11, "_");
    return out;
}

bool startup(const std::string& service, Callback callback) {
    ExchangeState& s = state();
    // A second start keeps the running service and callback and ignores the new arguments.
    if (s.bus) return true;
    try {
        s.bus = sdbus::createSessionBusConnection();
        s.service = service;
        s.callback = std::move(callback);
        registerObject();
        // The object is registered before any name is taken, so a client that finds the name also
        // finds the object. This name must succeed: its failure goes to the outer handler and ends
        // the start, unlike a failure of the plain name.
        s.bus->requestName(busNameOf(service) + ".p" + std::to_string(::getpid()));
        try {
            s.bus->requestName(busNameOf(service));
        } catch (const sdbus::Error&) {
            // Another instance has the plain name; ours has the pid.
        }
    } catch (const sdbus::Error&) {
        // closeBus must come first. Assigning a fresh state replaces the members in the order they
        // are declared, which would drop the connection before the object and the proxies that use
        // it.
        closeBus(s);
        s = ExchangeState{};
        return false;
    }
    return true;
}

void shutdown() {
    // Tells each remote server that its conversation ends, which needs the bus still open.
    // Conversations with this program's own server need no call, as both sides go with the state.
    // An error is ignored, and each wait is limited to half a second.
    ExchangeState& s = state();
    for (auto& [conv, c] : s.clients)
        if (!c.server.empty()) {
            try {
                serverProxy(c.server).callMethod("Disconnect").onInterface(kInterface)
                    .withTimeout(std::chrono::milliseconds(500)).withArguments(c.remote);
            } catch (const sdbus::Error&) {
            }
        }
    closeBus(s);
    s = ExchangeState{};
}

bool started() { return state().bus != nullptr; }

StringHandle createStringHandle(const std::string& text) {
    // Looks for a live slot with the same text first, then for a free slot, and only then grows
    // the table. With handles 1 and 2 in use, freeing 1 fully and creating a third text gives 1
    // again, so a handle kept past its last use may name another text.
    ExchangeState& s = state();
    const std::string key = lower(text);
    for (size_t i = 0; i < s.handles.size(); ++i)
        if (s.handles[i].uses > 0 && s.handles[i].key == key) {
            ++s.handles[i].uses;
            return static_cast<StringHandle>(i + 1);
        }
    for (size_t i = 0; i < s.handles.size(); ++i)
        if (s.handles[i].uses == 0) {
            s.handles[i] = HandleEntry{text, key, 1};
            return static_cast<StringHandle>(i + 1);
        }
    s.handles.push_back(HandleEntry{text, key, 1});
    return static_cast<StringHandle>(s.handles.size());
}

// Empty for 0, for a number beyond the table and for a handle whose uses are all freed.
std::string stringOf(StringHandle h) {
    ExchangeState& s = state();
    if (h == 0 || h > s.handles.size() || s.handles[h - 1].uses == 0) return {};
    return s.handles[h - 1].text;
}

void freeStringHandle(StringHandle h) {
    ExchangeState& s = state();
    if (h == 0 || h > s.handles.size() || s.handles[h - 1].uses == 0) return;
    // Uses are shared by all who created an equal text, so each create needs exactly one free; one
    // too many would take the handle from another holder.
    --s.handles[h - 1].uses;
}

Conversation connect(StringHandle service, StringHandle topic) {
    ExchangeState& s = state();
    s.lastError = 0;
    if (!s.bus) {
        s.lastError = kErrDllNotInitialized;
        return 0;
    }
    const std::string own = s.bus->getUniqueName();
    const std::string topicText = stringOf(topic);
    // Asks the servers in turn, this program first, and stops at the first that accepts the topic.
    for (const auto& server : serversOf(stringOf(service))) {
        Conversation remote = 0;
        if (server == own) {
            // Called directly because a blocking bus call to this same process would wait for an
            // answer that only its own message pump could give.
            remote = serveConnect(own, topicText);
        } else {
            try {
                serverProxy(server).callMethod("Connect").onInterface(kInterface)
                    .withTimeout(std::chrono::seconds(2)).withArguments(topicText).storeResultsTo(remote);
            } catch (const sdbus::Error&) {
                // A server that fails or does not answer in time counts as one that refused, so
                // the next is tried.
                remote = 0;
            }
        }
        if (remote == 0) continue;
        const Conversation conv = s.nextClient++;
        s.clients[conv] = ClientConversation{server == own ? std::string() : server, remote};
        return conv;
    }
    s.lastError = kErrNoConvEstablished;
    return 0;
}

std::optional<std::string> request(Conversation conv, StringHandle item, int format, int timeoutMs) {
    ExchangeState& s = state();
    auto it = s.clients.find(conv);
    if (it == s.clients.end()) {
        s.lastError = kErrNoConvEstablished;
        return std::nullopt;
    }
    // Answered at once in this process, so the time-out has no part here, and a missing answer
    // leaves lastError as it was.
    if (it->second.server.empty())
        return serveRequest(s.bus->getUniqueName(), it->second.remote, stringOf(item), format);
    try {
        bool ok = false;
        std::string data;
        serverProxy(it->second.server).callMethod("Request").onInterface(kInterface)
            .withTimeout(std::chrono::milliseconds(timeoutMs))
            .withArguments(it->second.remote, stringOf(item), std::string(formatName(format)))
            .storeResultsTo(ok, data);
        // The server answered but had no data; this is kept apart from a failed call, which is
        // reported below as kErrServerDied even when it only timed out.
        if (!ok) {
            s.lastError = kErrNotProcessed;
            return std::nullopt;
        }
        return data;
    } catch (const sdbus::Error&) {
        s.lastError = kErrServerDied;
        return std::nullopt;
    }
}

bool poke(Conversation conv, StringHandle item, int format, const std::string& data, int timeoutMs) {
    ExchangeState& s = state();
    auto it = s.clients.find(conv);
    // An unknown conversation or a refused poke returns false without touching lastError; only a
    // failed bus call sets it.
    if (it == s.clients.end()) return false;
    if (it->second.server.empty())
        return servePoke(s.bus->getUniqueName(), it->second.remote, stringOf(item), format, data);
    try {
        bool ok = false;
        serverProxy(it->second.server).callMethod("Poke").onInterface(kInterface)
            .withTimeout(std::chrono::milliseconds(timeoutMs))
            .withArguments(it->second.remote, stringOf(item), std::string(formatName(format)), data)
            .storeResultsTo(ok);
        return ok;
    } catch (const sdbus::Error&) {
        s.lastError = kErrServerDied;
        return false;
    }
}

void disconnect(Conversation conv) {
    ExchangeState& s = state();
    auto it = s.clients.find(conv);
    if (it == s.clients.end()) return;
    if (it->second.server.empty()) {
        serveDisconnect(it->second.remote);
    } else {
        try {
            serverProxy(it->second.server).callMethod("Disconnect").onInterface(kInterface)
                .withTimeout(std::chrono::milliseconds(500)).withArguments(it->second.remote);
        } catch (const sdbus::Error&) {
        }
    }
    // Erased by key rather than through `it`, since the callback run by serveDisconnect may have
    // changed the map; a key that is already gone does no harm.
    s.clients.erase(conv);
}

bool postAdvise(StringHandle topic, StringHandle item) {
    ExchangeState& s = state();
    if (!s.bus) {
        s.lastError = kErrDllNotInitialized;
        return false;
    }
    const std::string own = s.bus->getUniqueName();
    // Both loops walk the live containers, so the callback must not end a conversation or change
    // its advises while it is asked for data here.
    for (auto& [conv, c] : s.served) {
        if (c.topic != topic) continue;
        for (const auto& [adviseItem, format] : c.advises) {
            if (adviseItem != item) continue;
            // The callback is asked anew for every loop, as each has its own format. Without data
            // that loop is skipped. For this program's own client the callback is still asked, but
            // no signal is sent.
            auto data = serveRequest(c.client, conv, stringOf(item), format, kXtypAdvReq);
            if (!data || c.client == own) continue;
            try {
                // The signal carries the conversation number so that a client can pick out the
                // loops that are its own.
                s.object->emitSignal("Advise").onInterface(kInterface)
                    .withArguments(conv, stringOf(item), std::string(formatName(format)), *data);
            } catch (const sdbus::Error&) {
                s.lastError = kErrSysError;
                return false;
            }
        }
    }
    // Also true when no loop matched; false means that the layer is off or that a signal could not
    // be sent.
    return true;
}

// Looks among served conversations only, so a client conversation's number gives 0.
StringHandle conversationTopic(Conversation conv) {
    auto it = state().served.find(conv);
    return it == state().served.end() ? 0 : it->second.topic;
}

bool pumpOne() {
    ExchangeState& s = state();
    // A message box shown while a message is handled runs an event loop of
    // its own, which may call here again: the bus handles one at a time.
    if (!s.bus || s.pumping) return false;
    s.pumping = true;
    bool handled = false;
    try {
        handled = s.bus->processPendingRequest();
    } catch (const sdbus::Error&) {
        // A bus error counts as nothing handled, so a caller that pumps until false stops instead
        // of spinning. The flag is cleared after this as well, or later calls would be turned
        // away.
        handled = false;
    }
    s.pumping = false;
    return handled;
}

bool busOpen() { return static_cast<bool>(state().bus); }

bool messagesQueued() {
    ExchangeState& s = state();
    if (!s.bus) return false;
    // The connection asks for a time-out of zero when it has work that can be done at once; no
    // value means that it sets no limit.
    const auto timeout = s.bus->getEventLoopPollData().getRelativeTimeout();
    return timeout && timeout->count() == 0;
}

bool waitForMessage(int timeoutMs) {
    ExchangeState& s = state();
    if (!s.bus) return false;
    // Checked before polling, because messages already read no longer make the descriptor ready
    // and the poll could wait out its whole time with work at hand.
    if (messagesQueued()) return true;
    const auto data = s.bus->getEventLoopPollData();
    pollfd p{data.fd, data.events, 0};
    // Zero is a time-out and a negative result an error, such as an interrupting signal; both give
    // false. True means only that the descriptor is ready, so pumpOne may still find no message.
    return ::poll(&p, 1, timeoutMs) > 0;
}

int pollDescriptor() { return state().bus ? state().bus->getEventLoopPollData().fd : -1; }

int lastError() { return state().lastError; }

std::string uniqueName() { return state().bus ? state().bus->getUniqueName() : std::string(); }

}  // namespace dvx::dde
