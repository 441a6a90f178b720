// Value exchange round trips over the session bus.
//
// A child process is the Dravex side: the core with one exchange block fed
// by N constants (N = 1 or 64, the send item a 1 x N range), its server
// started and its message pump running. This process is the other
// application, a plain bus client as a script would be:
//   Request: Request(conversation, item) -> the block's N values, one
//            call after the other (the server pumps between steps);
//   Advise:  the child evaluates a DDE block in a loop: it posts the advise
//            and waits for a poke; the client answers every Advise signal
//            with a Poke, so one round trip is one evaluation of the block.
// Figures are round trips per second; the summary line gives the ratios
// measured in this run. Without a session bus of its own the program
// starts one with dbus-run-session (and gives up without it).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <thread>
#include <vector>

#include "app/core_startup.h"
#include "blocks/dde_record.h"
#include "dde/dde_link.h"
#include "dde/exchange.h"
#include "engine/run_control.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/wart_lookup.h"
#include "engine/walktree/order.h"

namespace {

constexpr const char* kInterface = "org.dravex.Dde1";

std::map<std::string, double>& rates() {
    static std::map<std::string, double> r;
    return r;
}

// The Dravex side, in a child process; never returns.
[[noreturn]] void serve(int values, bool adviseLoop) {
    dvx::installCore();
    const dvx::BlockType* type = dvx::findBlockType(adviseLoop ? "DDE" : "DDEsend");
    dvx::Node* block = dvx::createBlock(type, 10, 10, values, adviseLoop ? 1 : 0);
    dvx::DdeLinkRecord* r = dvx::ddeRecord(block);
    dvx::setDdeText(r->serverTopic, "Dravex|bench");
    dvx::setDdeText(r->sendItem, "R1C1:R1C" + std::to_string(values));
    dvx::itemLayoutFromRange(block, values, adviseLoop ? 1 : 0);
    r->dataTimeout = 5;
    for (int i = 1; i <= values; ++i) {
        dvx::Node* c = dvx::createBlock(dvx::findBlockType("const"), 10, 10, 0, 1);
        dvx::storeSetValue(c, 0, 0.1234567 * i);
        dvx::connectWarts(dvx::outputWart(c, 1), dvx::inputWart(block, i));
        c->blockType->evaluate(c);
    }
    dvx::order(true);      // resolves the block's input signals
    dvx::markRunActive();  // values are served as "%g" during a run
    if (!dvx::ddeStartup()) std::_Exit(3);
    for (;;) {
        if (adviseLoop) {
            dvx::evaluateDdeBlock(block);
        } else if (!dvx::dde::pumpOne()) {
            dvx::dde::waitForMessage(100);
        }
        if (::getppid() == 1) std::_Exit(0);
    }
}

struct Child {
    pid_t pid = -1;
    Child(int values, bool adviseLoop) {
        pid = ::fork();
        if (pid == 0) serve(values, adviseLoop);
    }
    ~Child() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// Waits until the child's server owns its name.
bool waitForServer(sdbus::IConnection& bus) {
    auto daemon = sdbus::createProxy(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    for (int i = 0; i < 500; ++i) {
        bool has = false;
        daemon->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(
            std::string("org.dravex.Dravex")).storeResultsTo(has);
        if (has) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void BM_Request(benchmark::State& state) {
    const int values = static_cast<int>(state.range(0));
    Child child(values, false);
    auto bus = sdbus::createSessionBusConnection();
    if (!waitForServer(*bus)) {
        state.SkipWithError("the server did not start");
        return;
    }
    auto server = sdbus::createProxy(*bus, "org.dravex.Dravex", "/org/dravex/Dde");
    std::uint32_t conv = 0;
    server->callMethod("Connect").onInterface(kInterface).withArguments(std::string("bench")).storeResultsTo(conv);
    const std::string item = "R1C1:R1C" + std::to_string(values);
    std::string data;
    for (auto _ : state) {
        bool ok = false;
        server->callMethod("Request").onInterface(kInterface).withArguments(conv, item, std::string("TEXT"))
            .storeResultsTo(ok, data);
        if (!ok) state.SkipWithError("request refused");
    }
    state.counters["bytes"] = static_cast<double>(data.size());
    state.SetItemsProcessed(state.iterations());
}

void BM_AdviseRoundTrip(benchmark::State& state) {
    const int values = static_cast<int>(state.range(0));
    Child child(values, true);
    auto bus = sdbus::createSessionBusConnection();
    if (!waitForServer(*bus)) {
        state.SkipWithError("the server did not start");
        return;
    }
    auto server = sdbus::createProxy(*bus, "org.dravex.Dravex", "/org/dravex/Dde");
    std::uint32_t conv = 0;
    int received = 0;
    std::string data;
    server->uponSignal("Advise").onInterface(kInterface)
        .call([&](std::uint32_t c, const std::string&, const std::string&, const std::string& d) {
            if (c != conv) return;
            ++received;
            data = d;
        });
    server->finishRegistration();
    server->callMethod("Connect").onInterface(kInterface).withArguments(std::string("bench")).storeResultsTo(conv);
    const std::string item = "R1C1:R1C" + std::to_string(values);
    bool accepted = false;
    server->callMethod("AdviseStart").onInterface(kInterface).withArguments(conv, item, std::string("TEXT"))
        .storeResultsTo(accepted);
    if (!accepted) {
        state.SkipWithError("advise refused");
        return;
    }
    auto pokeBack = [&] {
        bool ack = false;
        server->callMethod("Poke").onInterface(kInterface)
            .withArguments(conv, std::string("simDataOut"), std::string("TEXT"), std::string("1\r\n"))
            .storeResultsTo(ack);
        return ack;
    };
    // The block's first evaluation posted its advise before the loop
    // stood: release its wait, untimed.
    pokeBack();
    for (auto _ : state) {
        const int before = received;
        while (received == before) {
            if (bus->processPendingRequest()) continue;
            const auto poll = bus->getEventLoopPollData();
            pollfd p{poll.fd, poll.events, 0};
            ::poll(&p, 1, 1);
        }
        if (!pokeBack()) state.SkipWithError("poke refused");
    }
    state.counters["bytes"] = static_cast<double>(data.size());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Request)->Arg(1)->Arg(64)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdviseRoundTrip)->Arg(1)->Arg(64)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Collects the round trips per second of each run for the summary.
class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) rates()[run.benchmark_name()] = it->second;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DRAVEX_DDE_BENCH_BUS")) {
        // A private bus of our own, ended with us.
        ::setenv("DRAVEX_DDE_BENCH_BUS", "1", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        std::fprintf(stderr, "dbus-run-session is not installed\n");
        return 77;
    }
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& r = rates();
    auto ratio = [&](const char* a, const char* b) {
        return r.count(a) && r.count(b) && r[b] > 0 ? r[a] / r[b] : 0.0;
    };
    std::printf("\nround trips per second: request %.0f (1 value), %.0f (64 values); advise %.0f (1), %.0f (64)\n",
                r["BM_Request/1/min_time:1.000/real_time"], r["BM_Request/64/min_time:1.000/real_time"],
                r["BM_AdviseRoundTrip/1/min_time:1.000/real_time"], r["BM_AdviseRoundTrip/64/min_time:1.000/real_time"]);
    std::printf("ratios: request 64/1 %.2f, advise 64/1 %.2f, advise/request at 1 value %.2f, at 64 %.2f\n",
                ratio("BM_Request/64/min_time:1.000/real_time", "BM_Request/1/min_time:1.000/real_time"),
                ratio("BM_AdviseRoundTrip/64/min_time:1.000/real_time", "BM_AdviseRoundTrip/1/min_time:1.000/real_time"),
                ratio("BM_AdviseRoundTrip/1/min_time:1.000/real_time", "BM_Request/1/min_time:1.000/real_time"),
                ratio("BM_AdviseRoundTrip/64/min_time:1.000/real_time", "BM_Request/64/min_time:1.000/real_time"));
    benchmark::Shutdown();
    return 0;
}
