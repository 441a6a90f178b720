// The exchange blocks against a real second process (dde_peer) on a private
// session bus: advise loops, requests, pokes, replies read into outputs,
// the poke wait and its time-out, connect failures; and the range rules.
// Each test runs on a private bus of its own (on_private_bus.sh).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "blocks/dde_record.h"
#include "dde/dde_link.h"
#include "engine/read_input.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/engine_fixture.h"
#include "model/node.h"
#include "model/util/host.h"
#include "peer_process.h"

namespace dvx::test {
namespace {

// The scripted host whose pump also serves the exchange, as the program's
// hosts do.
class PumpingHost : public ScriptedHost {
public:
    bool pumpOneMessage() override {
        ++pumps;
        return pumpExchange();
    }
    // Each message's block, as the program's hosts name it.
    int messageBox(const char* text, unsigned style) override {
        const RunState& run = runState();
        blocks.push_back(run.active ? run.currentBlock : nullptr);
        return ScriptedHost::messageBox(text, style);
    }
    std::vector<const Node*> blocks;
};

double output(const Node* block, int port) { return block->out.v.record->elems[port - 1].v.d; }
void setOutput(Node* block, int port, double v) {
    block->out.v.record->elems[port - 1].type = kSigDouble;
    block->out.v.record->elems[port - 1].v.d = v;
}

class ExchangeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setHost(&host_);
        ASSERT_TRUE(ddeStartup()) << "no session bus (run under dbus-run-session)";
    }
    void TearDown() override {
        EngineTest::TearDown();
        setHost(&testHost());
    }
    int messagesWith(const std::string& fragment) const {
        int n = 0;
        for (const auto& m : host_.messages) n += m.text.find(fragment) != std::string::npos;
        return n;
    }
    Node* sendBlock(const std::vector<double>& inputs, const char* sendItem) {
        Node* send = make("DDEsend");
        setDdeText(ddeRecord(send)->sendItem, sendItem);
        itemLayoutFromRange(send, 1, 0);
        EXPECT_EQ(send->inputs.curSize, static_cast<int>(inputs.size()));
        for (size_t i = 0; i < inputs.size(); ++i) {
            Node* c = make("const");
            setParam(c, 0, inputs[i]);
            wire(c, send, static_cast<int>(i) + 1);
        }
        return send;
    }

    PumpingHost host_;
};

// A send block in "Diagram1" serves its inputs under "simDataIn" to an
// advise loop at every evaluation: "%g" values, "," between them, or
// "\r\n" when the send item is a single column, and "\r\n" after the last.
TEST_F(ExchangeTest, SendBlockFeedsAnAdviseLoopInEitherLayout) {
    struct Case {
        const char* sendItem;
        std::vector<double> inputs;
        const char* expected;  // as the peer prints it
    };
    for (const Case& c : {Case{"simDataIn", {2.5}, "2.5\\r\\n"},
                          Case{"R1C1:R3C1", {1, -2.5, 1e-7}, "1\\r\\n-2.5\\r\\n1e-07\\r\\n"},
                          Case{"R1C1:R1C3", {1, -2.5, 1e-7}, "1,-2.5,1e-07\\r\\n"}}) {
        resetModelForTests();
        Node* send = sendBlock(c.inputs, c.sendItem);
        EXPECT_STREQ(ddeRecord(send)->serverTopic, "Dravex|Diagram1");
        Peer peer({"advise", "Diagram1", c.sendItem, "TEXT", "3"});
        ASSERT_EQ(peer.line(), "ready");
        setRange(0, 0.4, 0.1);  // five evaluations
        goCommand();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(peer.line(), std::string("advise ") + c.sendItem + " TEXT " + c.expected) << c.sendItem;
        EXPECT_EQ(messagesWith("DDE"), 0) << host_.lastMessage();
    }
}

// Outside a run the served values are "0"; an unknown item gives no data.
TEST_F(ExchangeTest, RequestOutsideARunAnswersZeros) {
    sendBlock({7}, "simDataIn");
    Node* dde = make("DDE");
    setDdeText(ddeRecord(dde)->serverTopic, "Dravex|sheet");
    setDdeText(ddeRecord(dde)->sendItem, "R1C1:R5C1");
    itemLayoutFromRange(dde, 1, 1);
    Node* row = make("DDE");
    setDdeText(ddeRecord(row)->serverTopic, "Dravex|row");
    setDdeText(ddeRecord(row)->sendItem, "R1C1:R1C5");
    itemLayoutFromRange(row, 1, 1);
    struct Case {
        const char* topic;
        const char* item;
        const char* format;
        const char* expected;
    };
    for (const Case& c : {Case{"Diagram1", "simDataIn", "TEXT", "ok 0\\r\\n"},
                          Case{"diagram1", "SIMDATAIN", "Csv", "ok 0\\r\\n"},  // handles ignore case
                          Case{"sheet", "R1C1:R5C1", "TEXT", "ok 0\\r\\n0\\r\\n0\\r\\n0\\r\\n0\\r\\n"},
                          Case{"row", "R1C1:R1C5", "Link", "ok 0,0,0,0,0\\r\\n"},
                          Case{"Diagram1", "simDataIn", "Bitmap", "none "},
                          Case{"Diagram1", "noSuchItem", "TEXT", "none "}}) {
        Peer peer({"request", c.topic, c.item, c.format});
        EXPECT_EQ(peer.line(), c.expected) << c.topic << " " << c.item << " " << c.format;
    }
    Peer refused({"request", "noSuchTopic", "simDataIn", "TEXT"});
    EXPECT_EQ(refused.line(), "refused");
}

// A receive block reads its server's reply into its outputs: "1.5,2.5|3"
// fills three; "1.5" only the first; text that is no number is shown and
// leaves its output alone.
TEST_F(ExchangeTest, RepliesAreReadIntoTheOutputs) {
    struct Case {
        const char* reply;
        std::vector<double> expected;
        const char* message;
    };
    for (const Case& c : {Case{"1.5,2.5|3\\r\\n", {1.5, 2.5, 3}, nullptr},
                          Case{"1.5", {1.5, 8, 9}, nullptr},
                          Case{"\\r\\n-4D2,,|\\n5e-1", {-400, 0.5, 9}, nullptr},
                          Case{"1,abc,3", {1, 8, 9}, "Unknown number 'abc,3'"}}) {
        resetModelForTests();
        host_.clear();
        Peer server({"serve", "Sheet", "book1", "R1C1:R1C3", c.reply});
        ASSERT_EQ(server.line(), "ready");
        Node* receive = make("DDEreceive");
        setDdeText(ddeRecord(receive)->serverTopic, "Sheet|book1");
        setDdeText(ddeRecord(receive)->receiveItem, "R1C1:R1C3");
        itemLayoutFromRange(receive, 0, 0);
        ASSERT_EQ(receive->outputs.curSize, 3);
        for (int i = 1; i <= 3; ++i) setOutput(receive, i, 6 + i);
        prepareDdeBlock(receive);
        evaluateDdeBlock(receive);
        EXPECT_EQ(server.line(), "request R1C1:R1C3");
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(output(receive, i), c.expected[i - 1]) << c.reply << " " << i;
        if (c.message) {
            EXPECT_EQ(host_.lastMessage(), c.message);
        } else {
            EXPECT_TRUE(host_.messages.empty()) << host_.lastMessage();
        }
    }
}

// A reply of 64 values (over 500 characters) reaches all 64 outputs, each
// whole: none is cut.
TEST_F(ExchangeTest, LongRepliesAreReadWhole) {
    std::string reply;
    std::vector<double> values;
    for (int i = 1; i <= 64; ++i) {
        const double v = 1.0 / 3.0 + i * 1000.0;  // "%g": 6 digits
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        reply += std::string(i > 1 ? "," : "") + text;
        values.push_back(std::strtod(text, nullptr));
    }
    ASSERT_GT(reply.size(), 512u);
    Peer server({"serve", "Sheet", "wide", "R1C1:R1C64", reply});
    ASSERT_EQ(server.line(), "ready");
    Node* receive = make("DDEreceive");
    setDdeText(ddeRecord(receive)->serverTopic, "Sheet|wide");
    setDdeText(ddeRecord(receive)->receiveItem, "R1C1:R1C64");
    itemLayoutFromRange(receive, 0, 0);
    ASSERT_EQ(receive->outputs.curSize, 64);
    prepareDdeBlock(receive);
    evaluateDdeBlock(receive);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(output(receive, i), values[i - 1]) << i;
    EXPECT_TRUE(host_.messages.empty()) << host_.lastMessage();
}

// A server without the item is reported once, with the block marked.
TEST_F(ExchangeTest, IgnoredRequestIsReportedOnce) {
    Peer server({"serve", "Sheet", "book1", "R1C1:R1C3", "1"});
    ASSERT_EQ(server.line(), "ready");
    Node* receive = make("DDEreceive");
    setDdeText(ddeRecord(receive)->serverTopic, "Sheet|book1");
    prepareDdeBlock(receive);
    for (int i = 0; i < 3; ++i) evaluateDdeBlock(receive);
    EXPECT_EQ(messagesWith("DDE Server Sheet|book1 ignored XTYP_REQUEST for item 'simDataOut'"), 1);
    EXPECT_TRUE(hasErrorMark(receive));
}

// A connect failure is shown once; the marked block retries silently and
// gets its values once a server is there.
TEST_F(ExchangeTest, ConnectFailureIsShownOnceAndRetried) {
    Node* receive = make("DDEreceive");
    setDdeText(ddeRecord(receive)->serverTopic, "Nobody|nothing");
    setOutput(receive, 1, 5);
    prepareDdeBlock(receive);
    for (int i = 0; i < 3; ++i) evaluateDdeBlock(receive);
    EXPECT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(messagesWith("Failed DDE connect to Nobody|nothing"), 1);
    EXPECT_TRUE(hasErrorMark(receive));
    EXPECT_EQ(output(receive, 1), 5);

    Peer server({"serve", "Nobody", "nothing", "simDataOut", "12.25"});
    ASSERT_EQ(server.line(), "ready");
    evaluateDdeBlock(receive);
    EXPECT_EQ(server.line(), "request simDataOut");
    EXPECT_EQ(output(receive, 1), 12.25);
    EXPECT_EQ(host_.messages.size(), 1u);
}

// A send-and-receive block waits for its partner's poke: it gets it at
// once from a partner that answers each advise, and waits the whole
// seconds of its time-out (none at all below one second) from one that
// never does, keeping its outputs.
TEST_F(ExchangeTest, PokeWaitEndsWithThePokeOrTheTimeOut) {
    Node* dde = make("DDE");
    setDdeText(ddeRecord(dde)->serverTopic, "Dravex|loop");
    DdeLinkRecord* r = ddeRecord(dde);
    prepareDdeBlock(dde);
    using Clock = std::chrono::steady_clock;
    auto secondsOf = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };

    setOutput(dde, 1, -1);
    r->dataTimeout = 1;
    auto start = Clock::now();
    evaluateDdeBlock(dde);
    const double waited = secondsOf(start);
    EXPECT_GE(waited, 1.0);
    EXPECT_LT(waited, 1.8);
    EXPECT_EQ(output(dde, 1), -1);
    EXPECT_EQ(r->linkFlags & kDdeWaitingForPoke, 0);

    r->dataTimeout = 0.9;
    start = Clock::now();
    evaluateDdeBlock(dde);
    EXPECT_LT(secondsOf(start), 0.5);

    {
        Peer partner({"echo", "loop", "simDataIn", "simDataOut", "1"});
        ASSERT_EQ(partner.line(), "ready");
        r->dataTimeout = 20;
        start = Clock::now();
        evaluateDdeBlock(dde);  // serves "0\r\n" outside a run; the partner pokes 2*0+1
        EXPECT_LT(secondsOf(start), 5.0);
        EXPECT_EQ(output(dde, 1), 1);
        EXPECT_EQ(partner.line(), "advise simDataIn TEXT 0\\r\\n");
        EXPECT_EQ(partner.line(), "poked 1\\r\\n");
    }
    EXPECT_TRUE(host_.messages.empty()) << host_.lastMessage();
}

// A partner that ends its conversation, or leaves the bus without a word,
// ends the wait of the block it was linked to.
TEST_F(ExchangeTest, PartnerLeavingEndsThePokeWait) {
    Node* dde = make("DDE");
    setDdeText(ddeRecord(dde)->serverTopic, "Dravex|loop");
    DdeLinkRecord* r = ddeRecord(dde);
    r->dataTimeout = 30;
    prepareDdeBlock(dde);
    setOutput(dde, 1, -1);
    for (const char* mode : {"advise", "leave"}) {
        std::vector<std::string> args{mode, "loop", "simDataIn", "TEXT"};
        if (std::string(mode) == "advise") args.push_back("1");  // then stops and disconnects
        Peer partner(args);
        ASSERT_EQ(partner.line(), "ready");
        const auto start = std::chrono::steady_clock::now();
        evaluateDdeBlock(dde);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << mode;
        EXPECT_EQ(partner.line(), "advise simDataIn TEXT 0\\r\\n") << mode;
        EXPECT_EQ(output(dde, 1), -1);
        EXPECT_EQ(r->conversation, 0u);
        EXPECT_EQ(r->linkFlags & kDdeWaitingForPoke, 0);
    }
}

// Pokes are acknowledged for any format; only text reaches the outputs; a
// poke to the fourth item is kept as the block's data text; an item no
// block has is not processed.
TEST_F(ExchangeTest, PokesByFormatAndItem) {
    Node* receive = make("DDEreceive", 0, 2);
    setDdeText(ddeRecord(receive)->serverTopic, "Dravex|Diagram1");
    setOutput(receive, 1, 1);
    setOutput(receive, 2, 2);
    struct Case {
        const char* item;
        const char* format;
        const char* data;
        const char* answer;
        double out1, out2;
    };
    for (const Case& c : {Case{"simDataOut", "Csv", "5,6", "ack", 1, 2},
                          Case{"simDataOut", "Bitmap", "5,6", "ack", 1, 2},
                          Case{"noSuchItem", "TEXT", "5,6", "nack", 1, 2},
                          Case{"simParamOut", "TEXT", "gain=3; rm -rf /", "ack", 1, 2},
                          Case{"simDataOut", "TEXT", "5|6\\r\\n", "ack", 5, 6}}) {
        Peer peer({"poke", "Diagram1", c.item, c.format, c.data});
        EXPECT_EQ(peer.line(), c.answer) << c.item << " " << c.format;
        EXPECT_EQ(output(receive, 1), c.out1) << c.format;
        EXPECT_EQ(output(receive, 2), c.out2) << c.format;
    }
    ASSERT_NE(ddeRecord(receive)->dataText, nullptr);
    EXPECT_EQ(*ddeRecord(receive)->dataText, "gain=3; rm -rf /");
    // A client connected: the block takes its values by poke from now on.
    EXPECT_NE(ddeRecord(receive)->linkFlags & kDdeClientConnected, 0);
    EXPECT_TRUE(host_.messages.empty()) << host_.lastMessage();
}

// A poke arriving while a run is between blocks (the last one evaluated an
// export) raises its messages as the poked block's: they used to be tagged
// with the export.
TEST_F(ExchangeTest, PokeMessagesNameThePokedBlock) {
    Node* receive = make("DDEreceive", 0, 2);
    setDdeText(ddeRecord(receive)->serverTopic, "Dravex|Diagram1");
    Node* lastEvaluated = make("export");
    runState().active = true;
    runState().currentBlock = lastEvaluated;
    Peer peer({"poke", "Diagram1", "simDataOut", "TEXT", "abc,def"});
    EXPECT_EQ(peer.line(), "ack");
    runState().active = false;
    ASSERT_EQ(messagesWith("Unknown number 'abc,def'"), 2) << host_.lastMessage();
    ASSERT_EQ(host_.blocks.size(), 2u);
    for (const Node* b : host_.blocks) EXPECT_EQ(b, receive);
    EXPECT_EQ(runState().currentBlock, lastEvaluated);
}

// Without a session bus: one message at start-up, and receive blocks then
// fail to connect.
TEST(ExchangeWithoutBus, StartupFailsOnceAndBlocksFailToConnect) {
    resetCoreForTests();
    PumpingHost h;
    setHost(&h);
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = saved ? saved : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dravex-test-bus", 1);
    EXPECT_FALSE(ddeStartup());
    EXPECT_FALSE(ddeStartup());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    EXPECT_FALSE(ddeStartup());  // off until the program ends
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0].text, "Can't access DDE subsystem");
    Node* receive = createBlock(findBlockType("DDEreceive"), 10, 10, 0, 1);
    setDdeText(ddeRecord(receive)->serverTopic, "Dravex|x");
    prepareDdeBlock(receive);
    evaluateDdeBlock(receive);
    EXPECT_EQ(h.lastMessage(), "Failed DDE connect to Dravex|x");
    resetCoreForTests();
    setHost(&testHost());
}

// The connector counts that item ranges give (no bus needed).
TEST(ItemRanges, SetTheConnectorCountsAndTheLayout) {
    resetCoreForTests();
    struct Case {
        const char* type;
        const char* item;  // the receive item of DDEreceive, else the send item
        int inputs, outputs, layout;
    };
    for (const Case& c : {Case{"DDEreceive", "R1C1:R1C4", 0, 4, 0}, Case{"DDEreceive", "R1C1:R3C1", 0, 3, 0},
                          Case{"DDEreceive", "R1C1:R2C3", 0, 3, 0}, Case{"DDEreceive", "A1", 0, 1, 0},
                          Case{"DDEreceive", "r2c2:r2c2", 0, 1, 0}, Case{"DDE", "R1C1:R5C1", 5, 1, 1},
                          Case{"DDE", "R1C1:R1C5", 5, 1, 0}, Case{"DDEsend", "R1C1:R5C1", 5, 0, 1},
                          Case{"DDEsend", "R1C1:R1C5x", 1, 0, 0}}) {
        Node* b = createBlockOfType(findBlockType(c.type), 10, 10);
        DdeLinkRecord* r = ddeRecord(b);
        setDdeText(std::string(c.type) == "DDEreceive" ? r->receiveItem : r->sendItem, c.item);
        itemLayoutFromRange(b, 0, 0);
        EXPECT_EQ(b->inputs.curSize, c.inputs) << c.type << " " << c.item;
        EXPECT_EQ(b->outputs.curSize, c.outputs) << c.type << " " << c.item;
        EXPECT_EQ(r->itemLayout, c.layout) << c.type << " " << c.item;
    }
    // A receive block also shrinks to its range (the connector commands
    // would refuse to take outputs from it).
    Node* b = createBlockOfType(findBlockType("DDEreceive"), 10, 10);
    setDdeText(ddeRecord(b)->receiveItem, "R1C1:R1C2");
    itemLayoutFromRange(b, 0, 6);
    EXPECT_EQ(b->outputs.curSize, 2);
    resetCoreForTests();
}

}  // namespace
}  // namespace dvx::test
