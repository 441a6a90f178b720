// The other application of the exchange tests: a small program on its own
// bus connection that talks to a Dravex server (or serves a topic itself)
// and prints what it got, one line per event, "\r" and "\n" written as
// "\\r" and "\\n".
//
//   dde_peer [--dest NAME] request TOPIC ITEM FORMAT
//   dde_peer [--dest NAME] poke TOPIC ITEM FORMAT DATA
//   dde_peer [--dest NAME] advise TOPIC ITEM FORMAT COUNT
//   dde_peer [--dest NAME] echo TOPIC ITEM POKEITEM COUNT
//       advise loop on ITEM; every value v is poked back to POKEITEM as
//       2v+1
//   dde_peer [--dest NAME] leave TOPIC ITEM FORMAT
//       advise loop on ITEM; at the first advise the peer ends at once,
//       without stopping the loop or disconnecting
//   dde_peer serve SERVICE TOPIC ITEM REPLY
//       owns org.dravex.SERVICE, accepts TOPIC and answers requests for
//       ITEM with REPLY ("\\r"/"\\n" unescaped); ends when stdin closes
//
// NAME defaults to org.dravex.Dravex. "ready" is printed once the peer is
// set up (connected, advise started, name owned).
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kInterface = "org.dravex.Dde1";
constexpr const char* kPath = "/org/dravex/Dde";

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'r' || s[i + 1] == 'n')) {
            out += s[i + 1] == 'r' ? '\r' : '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::uint32_t connectTo(sdbus::IProxy& server, const std::string& topic) {
    std::uint32_t conv = 0;
    server.callMethod("Connect").onInterface(kInterface).withArguments(topic).storeResultsTo(conv);
    if (conv == 0) {
        say("refused");
        std::exit(3);
    }
    return conv;
}

// Waits for bus messages until `done` holds.
template <typename Done>
void loopUntil(sdbus::IConnection& bus, Done done) {
    while (!done()) {
        if (bus.processPendingRequest()) continue;
        const auto data = bus.getEventLoopPollData();
        pollfd p{data.fd, data.events, 0};
        ::poll(&p, 1, 100);
    }
}

int serve(const std::string& service, const std::string& topic, const std::string& item, const std::string& reply) {
    auto bus = sdbus::createSessionBusConnection();
    auto object = sdbus::createObject(*bus, kPath);
    std::uint32_t next = 1;
    object->registerMethod("Connect").onInterface(kInterface).implementedAs([&](const std::string& t) -> std::uint32_t {
        return t == topic ? next++ : 0;
    });
    object->registerMethod("Request").onInterface(kInterface)
        .implementedAs([&](std::uint32_t, const std::string& i, const std::string&) {
            say("request " + i);
            return std::make_tuple(i == item, i == item ? unescape(reply) : std::string());
        });
    object->registerMethod("Disconnect").onInterface(kInterface).implementedAs([](std::uint32_t) {});
    object->finishRegistration();
    bus->requestName("org.dravex." + service);
    say("ready");
    for (;;) {
        if (bus->processPendingRequest()) continue;
        const auto data = bus->getEventLoopPollData();
        pollfd p[2] = {{data.fd, data.events, 0}, {0, POLLIN, 0}};
        ::poll(p, 2, 1000);
        if (p[1].revents) {
            char buf[64];
            if (::read(0, buf, sizeof buf) <= 0) return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    std::string dest = "org.dravex.Dravex";
    if (a.size() >= 2 && a[0] == "--dest") {
        dest = a[1];
        a.erase(a.begin(), a.begin() + 2);
    }
    if (a.empty()) return 2;
    try {
        const std::string mode = a[0];
        if (mode == "serve" && a.size() == 5) return serve(a[1], a[2], a[3], a[4]);
        auto bus = sdbus::createSessionBusConnection();
        auto server = sdbus::createProxy(*bus, dest, kPath);
        if (mode == "request" && a.size() == 4) {
            const std::uint32_t conv = connectTo(*server, a[1]);
            bool ok = false;
            std::string data;
            server->callMethod("Request").onInterface(kInterface).withArguments(conv, a[2], a[3]).storeResultsTo(ok,
                                                                                                                data);
            server->callMethod("Disconnect").onInterface(kInterface).withArguments(conv);
            say(std::string(ok ? "ok " : "none ") + escape(data));
            return 0;
        }
        if (mode == "poke" && a.size() == 5) {
            const std::uint32_t conv = connectTo(*server, a[1]);
            bool ack = false;
            server->callMethod("Poke").onInterface(kInterface).withArguments(conv, a[2], a[3], unescape(a[4]))
                .storeResultsTo(ack);
            server->callMethod("Disconnect").onInterface(kInterface).withArguments(conv);
            say(ack ? "ack" : "nack");
            return 0;
        }
        const bool leave = mode == "leave" && a.size() == 4;
        if (((mode == "advise" || mode == "echo") && a.size() == 5) || leave) {
            const bool echo = mode == "echo";
            const int count = leave ? 1 : std::atoi(a[4].c_str());
            int got = 0;
            std::uint32_t conv = 0;
            std::vector<std::string> pending;  // echo: values to poke back
            server->uponSignal("Advise").onInterface(kInterface)
                .call([&](std::uint32_t c, const std::string& item, const std::string& format, const std::string& data) {
                    if (c != conv) return;
                    ++got;
                    say("advise " + item + " " + format + " " + escape(data));
                    if (leave) std::_Exit(0);
                    if (echo) pending.push_back(data);
                });
            server->finishRegistration();
            conv = connectTo(*server, a[1]);
            bool accepted = false;
            server->callMethod("AdviseStart").onInterface(kInterface)
                .withArguments(conv, a[2], std::string(echo ? "TEXT" : a[3])).storeResultsTo(accepted);
            if (!accepted) {
                say("advise refused");
                return 4;
            }
            say("ready");
            loopUntil(*bus, [&] {
                for (const std::string& data : pending) {
                    const double v = std::strtod(data.c_str(), nullptr);
                    char text[64];
                    std::snprintf(text, sizeof text, "%g\r\n", 2 * v + 1);
                    bool ack = false;
                    server->callMethod("Poke").onInterface(kInterface)
                        .withArguments(conv, a[3], std::string("TEXT"), std::string(text)).storeResultsTo(ack);
                    say(std::string(ack ? "poked " : "poke refused ") + escape(text));
                }
                pending.clear();
                return got >= count;
            });
            server->callMethod("AdviseStop").onInterface(kInterface).withArguments(conv, a[2]);
            server->callMethod("Disconnect").onInterface(kInterface).withArguments(conv);
            return 0;
        }
    } catch (const sdbus::Error& e) {
        say(std::string("error ") + e.getName() + ": " + e.getMessage());
        return 1;
    }
    return 2;
}
